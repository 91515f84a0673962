/*
 * Keeps registered nodes in a list with pointers to the current and previous one, and resolves
 * names by linear search. Nodes must be added before Run or Transition names them. Update does
 * nothing while no node is current.
 */
#include "game/core/FsmManager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"

void FsmManager::AddNode(IFsmNode* node) {
    if (!node) throw std::invalid_argument("node");
    if (std::find(nodes.begin(), nodes.end(), node) != nodes.end()) {
        Log::Warning("Node " + node->Name() + " already existed");
        return;
    }
    nodes.push_back(node);
}

void FsmManager::Run(const std::string& entryNode) {
    IFsmNode* node = GetNode(entryNode);
    curNode = node;
    // Both pointers start equal, so reverting straight after Run exits and re-enters the entry
    // node.
    preNode = node;
    if (node)
        node->OnEnter();
    else
        Log::Error("Not found entry node : " + entryNode);
}

void FsmManager::Transition(const std::string& nodeName) {
    if (nodeName.empty()) throw std::invalid_argument("nodeName");
    IFsmNode* node = GetNode(nodeName);
    if (!node) {
        Log::Error("Can not found node " + nodeName);
        return;
    }
    Log::Info("FSM change " + CurrentNodeName() + " to " + node->Name());
    preNode = curNode;
    if (curNode) curNode->OnExit();
    // Set before OnEnter, so a nested transition exits this node: if B's OnEnter moves on to C, B
    // becomes the previous node.
    curNode = node;
    curNode->OnEnter();
}

// Reverting twice toggles: after A to B it returns to A, then to B.
void FsmManager::RevertToPreviousNode() { Transition(PreviousNodeName()); }

void FsmManager::Update() {
    if (curNode) curNode->OnUpdate();
}

std::string FsmManager::CurrentNodeName() const { return curNode ? curNode->Name() : std::string(); }
std::string FsmManager::PreviousNodeName() const { return preNode ? preNode->Name() : std::string(); }

bool FsmManager::IsContains(const std::string& nodeName) const { return GetNode(nodeName) != nullptr; }

// Of two nodes sharing a name, the one added first wins.
IFsmNode* FsmManager::GetNode(const std::string& nodeName) const {
    for (IFsmNode* n : nodes)
        if (n->Name() == nodeName) return n;
    return nullptr;
}
