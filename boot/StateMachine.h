#pragma once
// The patch operation's state machine: nodes keyed by their class name, a blackboard of named
// values the nodes share, and the current and previous node. Misuse (an unknown or empty node
// name, a node added twice, a missing node) raises std::invalid_argument.
#include <any>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "boot/TypeNames.h"

class StateMachine;

class IStateNode {
  public:
    virtual ~IStateNode() = default;
    virtual void OnCreate(StateMachine* machine) = 0;
    virtual void OnEnter() = 0;
    virtual void OnUpdate() = 0;
    virtual void OnExit() = 0;
};

class StateMachine {
  public:
    explicit StateMachine(void* owner);

    void Update();

    template <class T>
    void Run() {
        Run(TypeNames::Full(typeid(T)));
    }
    void Run(IStateNode* node);
    void Run(const std::string& nodeName);

    template <class T>
    void AddNode() {
        AddNode(std::make_unique<T>());
    }
    void AddNode(std::unique_ptr<IStateNode> node);

    template <class T>
    void ChangeState() {
        ChangeState(TypeNames::Full(typeid(T)));
    }
    void ChangeState(IStateNode* node);
    void ChangeState(const std::string& nodeName);

    void SetBlackboard(const std::string& key, std::any value);
    // The value, or an empty std::any when the key was never set.
    std::any GetBlackboardValue(const std::string& key) const;
    // The value as T, or def when absent or of another type.
    template <class T>
    T GetBlackboard(const std::string& key, T def = T()) const {
        std::any v = GetBlackboardValue(key);
        if (const T* p = std::any_cast<T>(&v)) return *p;
        return def;
    }

    // Short class names, "" when there is none.
    std::string CurrentState() const;
    std::string PreviousState() const;
    void* Owner() const { return owner_; }
    void SetOwner(void* owner) { owner_ = owner; }

  private:
    IStateNode* TryGetNode(const std::string& nodeName) const;
    static std::string NameOf(const IStateNode* node);

    std::unordered_map<std::string, std::any> _blackboard;
    std::unordered_map<std::string, std::unique_ptr<IStateNode>> _nodes;
    IStateNode* _currentState = nullptr;
    IStateNode* _preState = nullptr;
    void* owner_ = nullptr;
};
