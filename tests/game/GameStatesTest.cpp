// The game state machine as FoodItemSystem builds it: start state, transitions with their log
// lines, nesting, restarts and the panel calls of the states.
#include <string>
#include <tuple>
#include <vector>

#include "BoardTestUtil.h"
#include "game/core/GameStates.h"

namespace {

class GameStatesTest : public BoardTest {
  protected:
    void SetUp() override { Start(); }
    // The lines logged from now on.
    std::vector<std::string> LinesFrom(size_t start) const {
        // A log entry is a pair whose second half is the text; the level is left out. Callers take
        // the size of the log before the step they test, which keeps the lines of the set-up out
        // of the comparison.
        std::vector<std::string> out;
        for (size_t i = start; i < log.lines.size(); ++i) out.push_back(log.lines[i].second);
        return out;
    }
};

TEST_F(GameStatesTest, StartsInTheReadyStateWithItAsPreviousState) {
    EXPECT_EQ(Fsm().CurrentNodeName(), "GameReadyState");
    EXPECT_EQ(Fsm().PreviousNodeName(), "GameReadyState");
    // Exactly one entry line shows that the set-up entered the start state once and did not
    // restart it.
    EXPECT_EQ(log.Count("enter gameReadyState"), 1);
    for (const char* name :
         {"GameReadyState", "GameShowAniState", "GameMoveFoodState", "GameSettlementState", "GameEndState"})
        EXPECT_TRUE(Fsm().IsContains(name)) << name;
    // The cast gives null if a node of another type is registered under this name, so it is
    // checked before the pointer is used.
    auto* ready = dynamic_cast<GameReadyState*>(Fsm().GetNode("GameReadyState"));
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->foodItemSystem, &Items());
}

TEST_F(GameStatesTest, ADayRunsThroughTheStatesWithTheirLines) {
    size_t start = log.lines.size();
    Fsm().Transition("GameShowAniState");
    Fsm().Transition("GameMoveFoodState");
    Fsm().Transition("GameSettlementState");
    EXPECT_EQ(Fsm().PreviousNodeName(), "GameMoveFoodState");
    Fsm().Transition("GameShowAniState");
    // Each change logs the manager's line first, then the exit of the old state, then the entry of
    // the new one. The states spell their names in their own way, such as "enter MoveFoodState"
    // for GameMoveFoodState, so these texts cannot be derived from the node names.
    EXPECT_EQ(LinesFrom(start), (std::vector<std::string>{
                                    "FSM change GameReadyState to GameShowAniState",
                                    "exit gameReadyState",
                                    "enter GameShowAniState",
                                    "FSM change GameShowAniState to GameMoveFoodState",
                                    "exit GameShowAniState",
                                    "enter MoveFoodState",
                                    "FSM change GameMoveFoodState to GameSettlementState",
                                    "exit MoveFoodState",
                                    "enter GameSettlementState",
                                    "FSM change GameSettlementState to GameShowAniState",
                                    "exit GameSettlementState",
                                    "enter GameShowAniState",
                                }));
    auto* settlement = dynamic_cast<GameSettlementState*>(Fsm().GetNode("GameSettlementState"));
    EXPECT_EQ(settlement->foodItemSystem, &Items());
    EXPECT_NE(settlement->uiModel, nullptr);
}

TEST_F(GameStatesTest, TransitionFromAnEntryNests) {
    int panelsShown = 0;
    // The hook runs during the entry of GameShowAniState and moves on from there, so the inner
    // transition finishes before the outer one returns.
    GameStateHooks::ShowStartGameAniPanel = [&] {
        ++panelsShown;
        Fsm().Transition("GameMoveFoodState");
    };
    size_t start = log.lines.size();
    Fsm().Transition("GameShowAniState");
    EXPECT_EQ(panelsShown, 1);
    EXPECT_EQ(Fsm().CurrentNodeName(), "GameMoveFoodState");
    EXPECT_EQ(Fsm().PreviousNodeName(), "GameShowAniState");
    // The lines read like two transitions made one after the other, because GameShowAniState logs
    // its entry before it calls the hook.
    EXPECT_EQ(LinesFrom(start), (std::vector<std::string>{
                                    "FSM change GameReadyState to GameShowAniState",
                                    "exit gameReadyState",
                                    "enter GameShowAniState",
                                    "FSM change GameShowAniState to GameMoveFoodState",
                                    "exit GameShowAniState",
                                    "enter MoveFoodState",
                                }));
}

TEST_F(GameStatesTest, ReturningToTheMenuRestartsWithoutTheMoveStatesExit) {
    int closes = 0;
    GameStateHooks::CloseMoveFoodPanels = [&] { ++closes; };
    Fsm().Transition("GameShowAniState");
    Fsm().Transition("GameMoveFoodState");
    size_t start = log.lines.size();
    // Run enters the state directly: there is no change line and no exit line, and the panels'
    // close call, which belongs to the exit of GameMoveFoodState, is not made. Code that returns
    // to the menu this way cannot count on that exit.
    Fsm().Run("GameReadyState");
    EXPECT_EQ(LinesFrom(start), (std::vector<std::string>{"enter gameReadyState"}));
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(Fsm().CurrentNodeName(), "GameReadyState");
    // Run sets the previous name as well, so the move state left behind is not remembered as the
    // one to go back to.
    EXPECT_EQ(Fsm().PreviousNodeName(), "GameReadyState");

    Fsm().Transition("GameMoveFoodState");
    Fsm().Transition("GameSettlementState");
    EXPECT_EQ(closes, 1);  // a real exit closes the panels
}

TEST_F(GameStatesTest, OperateSwitchIsLeftAloneWithoutAMainView) {
    std::vector<bool> calls;
    // The recorder would note a call with either value, so the empty list shows that neither
    // entering nor leaving the move state touched the switch.
    GameStateHooks::SetCanOperate = [&](bool on) { calls.push_back(on); };
    Fsm().Transition("GameMoveFoodState");
    Fsm().Transition("GameSettlementState");
    EXPECT_TRUE(calls.empty());
}

TEST_F(GameStatesTest, EndStateOpensTheGameOverPanelWithThePlayersNumbers) {
    Player().PlayerGold.SetValue(35);
    Player().CurrentLevel.SetValue(4);
    std::vector<std::tuple<int, int, int>> shown;
    GameStateHooks::ShowOverStroePanel = [&](int gold, int target, int level) {
        shown.emplace_back(gold, target, level);
    };
    size_t start = log.lines.size();
    Fsm().Transition("GameEndState");
    Fsm().Transition("GameShowAniState");
    // Gold 35 and level 4 are the values set above, while the target of 40 comes from the game
    // itself. The single entry also shows that leaving the state does not show the panel again.
    EXPECT_EQ(shown, (std::vector<std::tuple<int, int, int>>{{35, 40, 4}}));
    EXPECT_EQ(LinesFrom(start), (std::vector<std::string>{
                                    "FSM change GameReadyState to GameEndState",
                                    "exit gameReadyState",
                                    "[GameEndState] 游戏失败，进入结束状态",
                                    "FSM change GameEndState to GameShowAniState",
                                    "[GameEndState] 退出结束状态",
                                    "enter GameShowAniState",
                                }));
}

TEST_F(GameStatesTest, UnknownStatesChangeNothing) {
    // Starting from a state other than the first one shows that the machine stays where it is and
    // does not fall back to GameReadyState when the target is unknown.
    Fsm().Transition("GameShowAniState");
    Fsm().Transition("NoSuchState");
    EXPECT_TRUE(log.Has(LogLevel::Error, "Can not found node NoSuchState"));
    EXPECT_EQ(Fsm().CurrentNodeName(), "GameShowAniState");
}

}  // namespace
