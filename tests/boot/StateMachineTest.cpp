// The boot flow's state machine and message registry.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "boot/EventDefine.h"
#include "boot/EventGroup.h"
#include "boot/StateMachine.h"
#include "support/LogCapture.h"

namespace {

// Pins down the order in which the state machine calls its nodes and the rules by which the
// registry delivers messages. The machine makes the nodes itself, so they report through this
// shared list; the message tests collect into lists of their own. Owners are told apart by
// address, which is why plain ints serve. The list and the registry outlive a test, so the fixture
// clears them before each one, and the registry again afterwards.
std::vector<std::string> calls;

// Each N gives a type of its own, and with it a state of its own, such as "Node<1>".
template <int N>
struct Node : IStateNode {
    StateMachine* machine = nullptr;
    void OnCreate(StateMachine* m) override {
        machine = m;
        calls.push_back("create" + std::to_string(N));
    }
    void OnEnter() override { calls.push_back("enter" + std::to_string(N)); }
    void OnUpdate() override { calls.push_back("update" + std::to_string(N)); }
    void OnExit() override { calls.push_back("exit" + std::to_string(N)); }
};

class StateMachineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        calls.clear();
        EventGroup::RemoveAllListener();
    }
    // Handlers capture locals of the test body by reference and must not stay registered once it
    // has returned.
    void TearDown() override { EventGroup::RemoveAllListener(); }
};

TEST_F(StateMachineTest, NodesRunChangeAndRestartInOrder) {
    int owner = 0;
    StateMachine m(&owner);
    EXPECT_EQ(m.CurrentState(), "");
    EXPECT_EQ(m.Owner(), &owner);
    m.AddNode<Node<1>>();
    m.AddNode<Node<2>>();
    m.Update();  // nothing runs yet
    m.Run<Node<1>>();
    m.Update();
    m.ChangeState<Node<2>>();
    // A retry: changing to the current state leaves and enters it again.
    m.ChangeState<Node<2>>();
    // Run replaces without leaving.
    m.Run<Node<1>>();
    // The second change to Node<2> gives exit2, enter2; the last Run gives enter1 with no exit2
    // before it. The first Update left no entry, as no node ran.
    EXPECT_EQ(calls, (std::vector<std::string>{"create1", "create2", "enter1", "update1", "exit1", "enter2",
                                               "exit2", "enter2", "enter1"}));
    EXPECT_EQ(m.CurrentState(), "Node<1>");
    EXPECT_EQ(m.PreviousState(), "Node<2>");
}

TEST_F(StateMachineTest, MisuseRaisesArgumentErrorsAndTheBlackboardAnswersNothingForUnknownKeys) {
    StateMachine m(nullptr);
    m.AddNode<Node<1>>();
    EXPECT_THROW(m.AddNode<Node<1>>(), std::invalid_argument);
    EXPECT_THROW(m.AddNode(nullptr), std::invalid_argument);
    EXPECT_THROW(m.ChangeState(std::string()), std::invalid_argument);
    try {
        m.ChangeState<Node<3>>();
        FAIL();
    } catch (const std::invalid_argument& e) {
        std::string what = e.what();
        EXPECT_EQ(what.rfind("The node: ", 0), 0u) << what;
        EXPECT_NE(what.find("Node<3> does not exist."), std::string::npos) << what;
    }
    LogCapture log;
    EXPECT_FALSE(m.GetBlackboardValue("never").has_value());
    EXPECT_TRUE(log.lines.empty());
    m.SetBlackboard("k", std::string("a"));
    m.SetBlackboard("k", std::string("b"));
    EXPECT_EQ(m.GetBlackboard<std::string>("k"), "b");
}

TEST_F(StateMachineTest, MessagesReachEveryOwnerOfExactlyTheirClassInOrder) {
    LogCapture log;
    std::vector<std::string> got;
    int a = 0, b = 0;
    EventExtend::AddListener<EventDefine::PatchStateChange>(
        &a, [&](const auto& m) { got.push_back("a " + m.tips); });
    EventExtend::AddListener<EventDefine::PatchStateChange>(
        &b, [&](const auto& m) { got.push_back("b " + m.tips); });
    // A second handler of one owner for one message type is turned away with a warning, and the
    // first stays: "twice" does not get into the list.
    EventExtend::AddListener<EventDefine::PatchStateChange>(&a, [&](const auto&) { got.push_back("twice"); });
    EXPECT_TRUE(log.Has(LogLevel::Warning, "Event listener is exist : PatchStateChange"));
    EventExtend::AddListener<EventDefine::DownloadFile>(
        &b, [&](const auto& m) { got.push_back("file " + m.fileName); });

    EventDefine::PatchStateChange::SendEventMessage("x");
    EventDefine::BeginDownload::SendEventMessage();  // nobody listens: dropped
    EventDefine::DownloadFile::SendEventMessage("f.bundle");
    // This drops one message type of a; the call for b below names no type and drops them all, so
    // "y" reaches b alone and "z" nobody.
    EventGroup::RemoveListener(&a, typeid(EventDefine::PatchStateChange));
    EventDefine::PatchStateChange::SendEventMessage("y");
    EventGroup::RemoveListener(&b);
    EventDefine::PatchStateChange::SendEventMessage("z");
    EXPECT_EQ(got, (std::vector<std::string>{"a x", "b x", "file f.bundle", "b y"}));
}

}  // namespace

namespace {

TEST_F(StateMachineTest, AHandlerRemovedByAnEarlierOneOfTheSameMessageIsNotCalled) {
    std::vector<std::string> got;
    int a = 0, b = 0, c = 0;
    EventExtend::AddListener<EventDefine::PatchStateChange>(&a, [&](const auto&) {
        got.push_back("a");
        EventGroup::RemoveListener(&b, typeid(EventDefine::PatchStateChange));
        // The lambda goes on using its captures after this, so its function object has to outlive
        // its registration until it returns.
        EventGroup::RemoveListener(&a);  // itself, while running
        // Added during the message: from the next one on.
        EventExtend::AddListener<EventDefine::PatchStateChange>(&c, [&](const auto&) { got.push_back("c"); });
    });
    EventExtend::AddListener<EventDefine::PatchStateChange>(&b, [&](const auto&) { got.push_back("b"); });
    EventDefine::PatchStateChange::SendEventMessage("x");
    // b was registered when "x" was sent yet is skipped, and c waits; "y" then finds c alone.
    EXPECT_EQ(got, std::vector<std::string>{"a"});
    EventDefine::PatchStateChange::SendEventMessage("y");
    EXPECT_EQ(got, (std::vector<std::string>{"a", "c"}));
}

}  // namespace
