/*
 * Runs one node at a time. AddNode takes ownership and files the node under its full class name,
 * Run enters the starting node, ChangeState leaves one node for another, and Update goes to the
 * current node. The current and previous pointers only borrow from the node map, from which no
 * entry is removed.
 */
#include "boot/StateMachine.h"

#include <stdexcept>

StateMachine::StateMachine(void* owner) : owner_(owner) {
    _blackboard.reserve(100);
    _nodes.reserve(100);
}

// Dereferencing gives the object's real class, so the key equals the one the templates build from
// T. It also means one node per class.
std::string StateMachine::NameOf(const IStateNode* node) {
    return TypeNames::Full(typeid(*node));
}

void StateMachine::Update() {
    if (_currentState) _currentState->OnUpdate();
}

void StateMachine::Run(IStateNode* node) {
    if (!node) throw std::invalid_argument("Value cannot be null. (Parameter 'node')");
    Run(NameOf(node));
}

// Unlike ChangeState, this does not call OnExit on a node that was current.
void StateMachine::Run(const std::string& nodeName) {
    IStateNode* node = TryGetNode(nodeName);
    _preState = _currentState;
    _currentState = node;
    if (!node) throw std::invalid_argument("The node: " + nodeName + " does not exist.");
    node->OnEnter();
}

void StateMachine::AddNode(std::unique_ptr<IStateNode> node) {
    if (!node) throw std::invalid_argument("Value cannot be null. (Parameter 'node')");
    std::string name = NameOf(node.get());
    if (_nodes.count(name)) throw std::invalid_argument("The node has been added.");
    IStateNode* raw = node.get();
    _nodes.emplace(name, std::move(node));
    // Called after the node is stored, so OnCreate can already refer to it by name.
    raw->OnCreate(this);
}

void StateMachine::ChangeState(IStateNode* node) {
    if (!node) throw std::invalid_argument("Value cannot be null. (Parameter 'nodeName')");
    ChangeState(NameOf(node));
}

// Both checks come before any change, so a bad name leaves the current node running.
void StateMachine::ChangeState(const std::string& nodeName) {
    if (nodeName.empty()) throw std::invalid_argument("Value cannot be null. (Parameter 'nodeName')");
    IStateNode* node = TryGetNode(nodeName);
    if (!node) throw std::invalid_argument("The node: " + nodeName + " does not exist.");
    if (_currentState) {
        _preState = _currentState;
        _currentState->OnExit();
    }
    // Set before OnEnter, so a node that changes state from inside its own OnEnter is the one that
    // gets exited.
    _currentState = node;
    node->OnEnter();
}

void StateMachine::SetBlackboard(const std::string& key, std::any value) {
    _blackboard[key] = std::move(value);
}

std::any StateMachine::GetBlackboardValue(const std::string& key) const {
    auto it = _blackboard.find(key);
    return it == _blackboard.end() ? std::any() : it->second;
}

std::string StateMachine::CurrentState() const {
    return _currentState ? TypeNames::Short(typeid(*_currentState)) : std::string();
}

std::string StateMachine::PreviousState() const {
    return _preState ? TypeNames::Short(typeid(*_preState)) : std::string();
}

IStateNode* StateMachine::TryGetNode(const std::string& nodeName) const {
    auto it = _nodes.find(nodeName);
    return it == _nodes.end() ? nullptr : it->second.get();
}
