/*
 * Drives FsmManager with nodes that write their calls to a shared list, so that the order of exits
 * and entries can be compared as text. One test follows a start, a nested change, a step back and
 * a restart; the other makes requests that are refused. Nodes are handed over by address, and each
 * test declares them before the manager so that they outlive it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/core/FsmManager.h"
#include "support/LogCapture.h"

namespace {

class Node : public IFsmNode {
public:
    Node(std::string n, std::vector<std::string>* log) : name(std::move(n)), log(log) {}
    const std::string& Name() const override { return name; }
    void OnEnter() override {
        // The line is written before the hook runs. A transition made by the hook therefore logs
        // "exit Move" after "enter Move".
        log->push_back("enter " + name);
        if (onEnter) onEnter();
    }
    void OnUpdate() override { log->push_back("update " + name); }
    void OnExit() override { log->push_back("exit " + name); }
    std::string name;
    std::vector<std::string>* log;
    std::function<void()> onEnter;
};

TEST(FsmManagerTest, RunThenTransitionsWithLogLinesAndNesting) {
    std::vector<std::string> log;
    Node ready("Ready", &log), move("Move", &log), settle("Settle", &log);
    FsmManager fsm;
    fsm.AddNode(&ready);
    fsm.AddNode(&move);
    fsm.AddNode(&settle);
    fsm.Run("Ready");
    EXPECT_EQ(fsm.CurrentNodeName(), "Ready");
    EXPECT_EQ(fsm.PreviousNodeName(), "Ready");

    LogCapture capture;
    // Entering Move moves on at once: the second transition nests inside the first.
    move.onEnter = [&] { fsm.Transition("Settle"); };
    fsm.Transition("Move");
    EXPECT_EQ(log, (std::vector<std::string>{"enter Ready", "exit Ready", "enter Move", "exit Move", "enter Settle"}));
    EXPECT_TRUE(capture.Has(LogLevel::Info, "FSM change Ready to Move"));
    EXPECT_TRUE(capture.Has(LogLevel::Info, "FSM change Move to Settle"));
    // The inner change decides the final names. The outer Transition must not write them again
    // after OnEnter returns, or Settle would be lost.
    EXPECT_EQ(fsm.PreviousNodeName(), "Move");

    log.clear();
    // Without this, going back to Move would jump on to Settle again.
    move.onEnter = nullptr;
    fsm.RevertToPreviousNode();
    EXPECT_EQ(fsm.CurrentNodeName(), "Move");
    // Run restarts without exiting the current state.
    log.clear();
    fsm.Run("Ready");
    EXPECT_EQ(log, (std::vector<std::string>{"enter Ready"}));
    fsm.Transition("Ready");  // to itself: exits and re-enters
    EXPECT_EQ(log, (std::vector<std::string>{"enter Ready", "exit Ready", "enter Ready"}));
}

TEST(FsmManagerTest, UnknownNamesAndDuplicatesAreLoggedAndChangeNothing) {
    std::vector<std::string> log;
    Node a("A", &log), sameName("A", &log);
    FsmManager fsm;
    LogCapture capture;
    fsm.AddNode(&a);
    fsm.AddNode(&a);
    EXPECT_TRUE(capture.Has(LogLevel::Warning, "Node A already existed"));
    fsm.AddNode(&sameName);  // another object with the same name is accepted; lookups find the first
    EXPECT_EQ(fsm.GetNode("A"), &a);
    EXPECT_EQ(fsm.CurrentNodeName(), "");
    fsm.Run("Nope");
    EXPECT_TRUE(capture.Has(LogLevel::Error, "Not found entry node : Nope"));
    fsm.Run("A");
    fsm.Transition("B");
    EXPECT_TRUE(capture.Has(LogLevel::Error, "Can not found node B"));
    EXPECT_EQ(fsm.CurrentNodeName(), "A");
    // An unknown name is logged, but an empty name or a null node is treated as a caller's error
    // and throws.
    EXPECT_THROW(fsm.Transition(""), std::invalid_argument);
    EXPECT_THROW(fsm.AddNode(nullptr), std::invalid_argument);
    EXPECT_FALSE(fsm.IsContains("B"));
}

}  // namespace
