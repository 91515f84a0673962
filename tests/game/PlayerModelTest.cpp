/*
 * Checks PlayerModel by comparing its values in memory with the game-data JSON on the disk. Tests
 * start without a save or write one by hand, call LoadPlayerData, run model operations and read
 * the file back. The fixture fixes the clock and points saves at a temporary directory, so the
 * advert date and the file are under the test's control. A settlement goes from BeginSettlement
 * through gold credits and NextRound to EndSettlement, and a load that finds it unfinished rolls
 * it back. The last tests count disk steps through SaveFolder hooks to see when saves happen.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <fstream>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "GameTestUtil.h"
#include "engine/core/Engine.h"
#include "engine/core/Platform.h"
#include "engine/core/SaveFolder.h"
#include "game/core/JsonSaveManager.h"
#include "game/core/FileName.h"
#include "game/core/PlayerModel.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

class PlayerModelTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, in declaration order: the temporary
    // directory, the guard that directs saves to it, then the model. Destruction is the reverse,
    // so the model goes before the guard shuts the save manager down. The clock's date is the
    // "20261222" of the hand-written saves, which therefore count as today's.
    PlayerModelTest() : data_(dir_.path()) {
        Platform::SetClock(std::make_unique<FixedClock>(LocalDateTime{2026, 12, 22, 10, 0, 0}));
    }
    ~PlayerModelTest() override { Platform::SetClock(nullptr); }

    std::filesystem::path SavePath() const { return dir_.path() / FileName::GameData; }
    // Puts the text straight into the save file, without the save manager or a byte order mark, as
    // if an earlier run had left it. Call it before LoadPlayerData.
    void WriteSave(const std::string& json) {
        std::ofstream(SavePath()) << json;
    }
    // Reads what is on the disk now and does not flush first, so a check after a model call also
    // needs that call's save to have arrived. Searching from position 0 backwards tests only the
    // start of the text for the byte order mark.
    nlohmann::json ReadSave() const {
        std::ifstream in(SavePath());
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
        return nlohmann::json::parse(text);
    }

    TempDir dir_;
    ScopedDataDirectory data_;
    PlayerModel model;
};

TEST_F(PlayerModelTest, NewPlayerIsCreatedAndSaved) {
    LogCapture log;
    model.LoadPlayerData();
    EXPECT_TRUE(log.Has("[PlayerModel] 创建新玩家数据"));
    EXPECT_EQ(model.TotalRounds.Value(), 1);
    EXPECT_EQ(model.RemainingRounds.Value(), 10);
    EXPECT_EQ(model.GetUnlockedGrids(), PlayerModel::InitialGrids());
    auto saved = ReadSave();
    EXPECT_EQ(saved["totalRounds"], 1);
    EXPECT_EQ(saved["unlockedGrids"], nlohmann::json({6, 7, 8, 11, 12, 13, 16, 17, 18}));
    EXPECT_TRUE(saved["shopFoodIds"].is_null());
}

TEST_F(PlayerModelTest, InterruptedSettlementIsRolledBackAndSavedAtOnce) {
    // The roll-back puts goldBeforeSettlement in place of playerGold, 500 to 300, and gives one
    // day back, 0 to 1 remaining.
    WriteSave(R"({"playerGold": 500, "goldBeforeSettlement": 300, "remainingRounds": 0, "isInSettlement": true,
                  "lastAdWatchDate": "20261222", "unlockedGrids": [6, 7]})");
    LogCapture log;
    model.LoadPlayerData();
    EXPECT_TRUE(log.Has("[PlayerModel] 检测到未完成的结算！回滚金币: 500 -> 300, 天数+1: 0 -> 1"));
    EXPECT_TRUE(log.Has("[PlayerModel] 加载玩家数据: 金币=300, 解锁格子数=2, 交租次数=0"));
    EXPECT_EQ(model.PlayerGold.Value(), 300);
    EXPECT_EQ(model.RemainingRounds.Value(), 1);
    EXPECT_FALSE(model.IsInSettlement);
    // Read right after the load: the flag is already cleared on the disk, so a further load does
    // not find the same settlement and give the day back twice.
    auto saved = ReadSave();
    EXPECT_EQ(saved["playerGold"], 300);
    EXPECT_EQ(saved["remainingRounds"], 1);
    EXPECT_EQ(saved["isInSettlement"], false);
    EXPECT_EQ(saved["goldBeforeSettlement"], 0);
}

TEST_F(PlayerModelTest, PlateListIsRepairedAndMissingMembersKeepTheirInitialValues) {
    // Plates run from 0 to 19, so 25 and -1 are dropped, as is the second 3. An empty or null list
    // is replaced by the initial plates, but [25] stays empty after the repair: the fallback looks
    // at the list as saved, not at what is left of it.
    struct Case {
        const char* grids;
        std::vector<int> expected;
    } cases[] = {
        {"[3, 3, 25, -1, 7]", {3, 7}},
        {"[]", PlayerModel::InitialGrids()},
        {"null", PlayerModel::InitialGrids()},
        {"[25]", {}},
    };
    for (auto& c : cases) {
        WriteSave(std::string(R"({"playerGold": 5, "unlockedGrids": )") + c.grids + "}");
        PlayerModel m;
        m.LoadPlayerData();
        EXPECT_EQ(m.GetUnlockedGrids(), c.expected) << c.grids;
        EXPECT_EQ(m.PlayerGold.Value(), 5);
        EXPECT_EQ(m.TargetGold.Value(), 100);
        EXPECT_EQ(m.RemainingRounds.Value(), 10);
        EXPECT_TRUE(m.musicSwitch);
    }
}

TEST_F(PlayerModelTest, DailyAdvertCountFollowsTheLocalDate) {
    // The limit is 20 adverts a day and the saved date is today's, so none remain.
    WriteSave(R"({"todayAdWatchCount": 20, "lastAdWatchDate": "20261222"})");
    model.LoadPlayerData();
    EXPECT_FALSE(model.CanWatchAd());
    EXPECT_EQ(model.GetRemainingAdCount(), 0);

    LogCapture log;
    // Only 14 hours after the fixture's time, but on the next date: the change of date decides,
    // not the time elapsed.
    Platform::SetClock(std::make_unique<FixedClock>(LocalDateTime{2026, 12, 23, 0, 0, 1}));
    EXPECT_TRUE(model.CanWatchAd());
    EXPECT_EQ(model.GetRemainingAdCount(), 20);
    EXPECT_TRUE(log.Has("[PlayerModel] 新的一天，重置广告次数。日期: 20261223"));
    EXPECT_EQ(ReadSave()["lastAdWatchDate"], "20261223");

    // A date in the future is a change too.
    model.TodayAdWatchCount.SetValue(5);
    model.LastAdWatchDate = "20301231";
    // On an unchanged day 5 watched adverts would leave 15; the full 20 shows that the count was
    // reset.
    EXPECT_EQ(model.GetRemainingAdCount(), 20);
}

TEST_F(PlayerModelTest, UnlockingPlatesAndPayingRent) {
    model.LoadPlayerData();
    // With the file removed, its absence below shows that neither refused call saved. Plate 6 is
    // among the initial ones and 20 is one past the last.
    std::filesystem::remove(SavePath());
    EXPECT_FALSE(model.UnlockGrid(6));  // already unlocked: nothing saved
    EXPECT_FALSE(model.UnlockGrid(20));
    EXPECT_FALSE(std::filesystem::exists(SavePath()));

    LogCapture log;
    EXPECT_TRUE(model.UnlockGrid(0));
    EXPECT_TRUE(log.Has("[PlayerModel] 解锁格子: 0"));
    EXPECT_TRUE(model.AddRentPaidAndCheckUnlock());
    EXPECT_TRUE(log.Has("[PlayerModel] 交租1次，可以解锁一个格子"));
    // The payment that earns an unlock is used up by it, so the counter is back at 0.
    EXPECT_EQ(model.RentPaidCount.Value(), 0);

    // Results are ignored because plates that are already open return false.
    for (int i = 0; i < 20; ++i) model.UnlockGrid(i);
    EXPECT_TRUE(model.IsAllGridsUnlocked());
    // With no plate left to earn, a payment is not counted: 3 stays 3.
    model.RentPaidCount.SetValue(3);
    EXPECT_FALSE(model.AddRentPaidAndCheckUnlock());
    EXPECT_TRUE(log.Has("[PlayerModel] 所有格子都已解锁，不再解锁"));
    EXPECT_EQ(model.RentPaidCount.Value(), 3);

    model.ResetGridsToInitial();
    EXPECT_EQ(model.GetUnlockedGrids(), PlayerModel::InitialGrids());
    EXPECT_EQ(model.TotalRounds.Value(), 1);
    EXPECT_TRUE(log.Has("[PlayerModel] 格子已重置到初始状态"));
}

TEST_F(PlayerModelTest, DayAndSettlementOperationsSave) {
    model.LoadPlayerData();
    // The level starts with 5 days. Gold goes from 0 to 40, BeginSettlement stores that 40, and
    // the next credit makes it 50. NextRound then takes the remaining days from 5 to 4, the
    // current round from 0 to 1 and the total from 1 to 2.
    model.InitLevel(2, 5, 300);
    model.AddGold(40);
    model.BeginSettlement();
    model.AddGold(10);
    model.NextRound();
    auto saved = ReadSave();
    EXPECT_EQ(saved["currentLevel"], 2);
    EXPECT_EQ(saved["remainingRounds"], 4);
    EXPECT_EQ(saved["currentRound"], 1);
    EXPECT_EQ(saved["totalRounds"], 2);
    EXPECT_EQ(saved["playerGold"], 50);
    EXPECT_EQ(saved["isInSettlement"], true);
    EXPECT_EQ(saved["goldBeforeSettlement"], 40);
    model.EndSettlement();
    EXPECT_EQ(ReadSave()["isInSettlement"], false);
    EXPECT_FALSE(model.IsLevelCleared());
    EXPECT_FALSE(model.IsGameOver());
}

// Values from the file are brought into the range the game can hold, each with a warning that
// names the file and the field; numbers beyond an int are clamped, never wrapped.
TEST_F(PlayerModelTest, SavedValuesOutOfRangeAreClampedWithAWarning) {
    // Each field has its own lower bound: the level stops at 1, the others at 0. The advert count
    // is also held to the daily 20, so 5000 becomes 20, while gold is limited only by the largest
    // int.
    struct Case {
        const char* field;
        const char* saved;
        int expected;
        std::function<int(PlayerModel&)> read;
    } cases[] = {
        {"playerGold", "1e20", 2147483647, [](PlayerModel& m) { return m.PlayerGold.Value(); }},
        {"playerGold", "99999999999", 2147483647, [](PlayerModel& m) { return m.PlayerGold.Value(); }},
        {"playerGold", "-500", 0, [](PlayerModel& m) { return m.PlayerGold.Value(); }},
        {"currentLevel", "-2", 1, [](PlayerModel& m) { return m.CurrentLevel.Value(); }},
        {"remainingRounds", "-3", 0, [](PlayerModel& m) { return m.RemainingRounds.Value(); }},
        {"luckStar", "-1", 0, [](PlayerModel& m) { return m.LuckStar.Value(); }},
        {"todayAdWatchCount", "5000", 20, [](PlayerModel& m) { return m.TodayAdWatchCount.Value(); }},
        {"targetGold", "-9e99", 0, [](PlayerModel& m) { return m.TargetGold.Value(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.saved);
        // The raw string ends with the opening quote of the field name and the next piece closes
        // it, giving for example {"lastAdWatchDate": "20261222", "luckStar": -1}.
        WriteSave(std::string(R"({"lastAdWatchDate": "20261222", ")") + c.field + "\": " + c.saved + "}");
        // Created anew for each case, so a warning from an earlier one cannot satisfy the check.
        LogCapture log;
        PlayerModel m;
        m.LoadPlayerData();
        EXPECT_EQ(c.read(m), c.expected);
        bool warned = false;
        for (auto& [level, line] : log.lines)
            warned |= level == LogLevel::Warning && line.find(FileName::GameData) != std::string::npos &&
                      line.find(c.field) != std::string::npos;
        EXPECT_TRUE(warned);
        // One number out of range must not make the load treat the file as missing and start a new
        // player.
        EXPECT_FALSE(log.Has("[PlayerModel] 创建新玩家数据"));
    }
}

TEST_F(PlayerModelTest, GoldAndDayCountersStopAtTheTopOfTheRange) {
    WriteSave(R"({"lastAdWatchDate": "20261222", "playerGold": 2147483600, "remainingRounds": -2147483648,
                  "currentRound": 2147483647, "totalRounds": 2147483647})");
    model.LoadPlayerData();
    // The sum would be 2147483700, which is 53 above the largest int, so the gold stops at the
    // limit.
    model.AddGold(100);
    EXPECT_EQ(model.PlayerGold.Value(), 2147483647);
    // Loading raises a negative day count to 0, so the lowest int has to be set directly to test
    // the decrement. It is written as a subtraction because 2147483648 does not fit an int.
    model.RemainingRounds.SetValue(-2147483647 - 1);
    model.NextRound();
    EXPECT_EQ(model.CurrentRound.Value(), 2147483647);
    EXPECT_EQ(model.TotalRounds.Value(), 2147483647);
    EXPECT_EQ(model.RemainingRounds.Value(), -2147483647 - 1);
}

// The day given back by the roll-back takes its day counters with it (they are in the same
// snapshot as the gold), so the replayed day is the same day of the level.
TEST_F(PlayerModelTest, RollBackGivesTheCountedDayBackWithItsCounters) {
    WriteSave(R"({"lastAdWatchDate": "20261222", "currentLevel": 1, "remainingRounds": 1, "currentRound": 2,
                  "totalRounds": 3, "playerGold": 70, "isFirstLoadLevel": false})");
    model.LoadPlayerData();
    model.BeginSettlement();
    model.AddGold(30);
    model.NextRound();  // the last day of a three-day level is counted, the rent panels open
    ASSERT_EQ(ReadSave()["currentRound"], 3);

    // A second model stands for the restarted game. It loads the file NextRound left, with the
    // settlement still open: gold 100, no days remaining, round 3 and total 4 go back to 70, 1, 2
    // and 3.
    PlayerModel restarted;
    restarted.LoadPlayerData();
    EXPECT_EQ(restarted.PlayerGold.Value(), 70);
    EXPECT_EQ(restarted.RemainingRounds.Value(), 1);
    EXPECT_EQ(restarted.CurrentRound.Value(), 2);
    EXPECT_EQ(restarted.TotalRounds.Value(), 3);
    auto saved = ReadSave();
    EXPECT_EQ(saved["currentRound"], 2);
    EXPECT_EQ(saved["totalRounds"], 3);
}

// A settlement credits its labels one by one; none of them is a save of its own (the day's end
// saves the gold, and a restart before it rolls the gold back anyway).
TEST_F(PlayerModelTest, GoldOfASettlementIsSavedWithTheDaysEnd) {
    model.LoadPlayerData();
    model.AddGold(5);
    EXPECT_EQ(ReadSave()["playerGold"], 5);
    model.BeginSettlement();
    // Atomic because the hook may run on the save writer's thread while the test reads the count.
    std::atomic<int> steps = 0;
    // Installed after BeginSettlement, so the save that opens the settlement is not counted.
    SaveFolder::Hooks hooks;
    hooks.onStep = [&](const std::vector<SaveChange>&) { ++steps; };
    SaveFolder::SetHooks(hooks);
    for (int i = 0; i < 20; ++i) model.AddGold(3);
    JsonSaveManager::Flush();
    // Flush has pushed out any save still waiting, so 0 means that the twenty credits asked for
    // none.
    EXPECT_EQ(steps, 0);
    model.NextRound();
    SaveFolder::SetHooks({});
    EXPECT_EQ(steps, 1);
    // 5 from before the settlement plus 20 credits of 3.
    EXPECT_EQ(ReadSave()["playerGold"], 65);
}

// A driver on a virtual clock waits for the settlement guard between frames: the frame that
// credits the first gold does not wait for the disk in its middle.
TEST_F(PlayerModelTest, TheDiskIsWaitedForBetweenHeadlessFramesNotWithinOne) {
    Engine engine;
    model.LoadPlayerData();
    std::mutex m;
    std::condition_variable changed;
    bool outsideAFrame = false;
    std::atomic<int> stepsWrittenOutside = 0, steps = 0;
    SaveFolder::Hooks hooks;
    // A slow disk: the step is done only once the main thread is between frames (or 2 s later).
    hooks.onStep = [&](const std::vector<SaveChange>&) {
        std::unique_lock lock(m);
        // The predicate is checked before waiting, so a step that starts between frames passes at
        // once. If the main thread waited for the disk inside a frame, the flag would stay false,
        // the wait would time out and the step would not be counted as written outside.
        if (changed.wait_for(lock, std::chrono::seconds(2), [&] { return outsideAFrame; })) ++stepsWrittenOutside;
        ++steps;
    };
    SaveFolder::SetHooks(hooks);
    // Plays one turn of the driver: opens the gap between frames, lets the engine do its waiting
    // there, closes the gap, then posts the work and steps so that it runs inside the frame.
    auto frame = [&](std::function<void()> work) {
        {
            // Held only while the flag changes. Keeping it during RunBetweenFrames would block the
            // hook, which needs the same mutex to see the flag.
            std::lock_guard lock(m);
            outsideAFrame = true;
        }
        changed.notify_all();
        engine.RunBetweenFrames();
        {
            std::lock_guard lock(m);
            outsideAFrame = false;
        }
        engine.Post(std::move(work));
        engine.Step(1.0f / 60.0f);
    };
    frame([&] { model.BeginSettlement(); });
    frame([&] { model.AddGold(3); });
    frame([&] { model.NextRound(); });
    // An empty frame, whose opening gap lets the save made by NextRound in the frame before
    // finish.
    frame([] {});
    // The hook holds references to the mutex, the condition variable and the counters, so it must
    // be gone before these locals are destroyed.
    SaveFolder::SetHooks({});
    // One step for BeginSettlement and one for NextRound; the credit between them adds none.
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(stepsWrittenOutside, 2);
    EXPECT_EQ(ReadSave()["playerGold"], 3);
}

}  // namespace
