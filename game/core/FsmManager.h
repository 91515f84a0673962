#pragma once
// The game state machine: states found by name; a transition exits the current state and enters
// the new one synchronously, so a transition made inside OnEnter nests.
#include <string>
#include <vector>

class IFsmNode {
public:
    virtual ~IFsmNode() = default;
    virtual const std::string& Name() const = 0;
    virtual void OnEnter() = 0;
    virtual void OnUpdate() = 0;
    virtual void OnExit() = 0;
};

class FsmManager {
public:
    // A missing node is an argument error; the same node object twice is logged and ignored.
    // The machine does not own its nodes.
    void AddNode(IFsmNode* node);
    // Starts (or restarts) at the named state without exiting the current one.
    void Run(const std::string& entryNode);
    void Transition(const std::string& nodeName);
    void RevertToPreviousNode();
    void Update();

    std::string CurrentNodeName() const;
    std::string PreviousNodeName() const;
    bool IsContains(const std::string& nodeName) const;
    IFsmNode* GetNode(const std::string& nodeName) const;

private:
    std::vector<IFsmNode*> nodes;
    IFsmNode* curNode = nullptr;
    IFsmNode* preNode = nullptr;
};
