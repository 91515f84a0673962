// The careless random player: a seed plays the same game every time, a sound game ends with one
// line saying so, and a board broken under its fingers stops it at once with the seed, the day,
// the frame and the event in its report.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/MonkeyPlayer.h"
#include "ui/GameRunTest.h"

namespace {

class MonkeyPlayerTest : public GameRunTest {
  protected:
    // Plays until the player stops (or the game time is up), with `meddle` run every frame.
    std::string Play(uint64_t seed, int days, const std::function<void()>& meddle = nullptr) {
        Platform::SeedRandom(seed);  // as --seed does: the game's own draws repeat too
        Boot();
        std::FILE* out = std::tmpfile();
        {
            MonkeyPlayer monkey(*Engine::Current(), seed, days, out);
            EXPECT_TRUE(RunUntil(
                [&] {
                    if (meddle && !monkey.finished()) meddle();
                    return monkey.finished();
                },
                600));
            breached = monkey.breached();
        }
        std::string text;
        std::rewind(out);
        for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
        std::fclose(out);
        return text;
    }
    // A new game: the saves of the last run are gone.
    void Forget() {
        Shutdown();
        for (auto& entry : std::filesystem::directory_iterator(Platform::DataDirectory()))
            std::filesystem::remove_all(entry.path());
    }

    bool breached = false;
};

TEST_F(MonkeyPlayerTest, ASeedPlaysTheSameGameEveryTime) {
    std::string first = Play(5, 1);
    EXPECT_FALSE(breached) << first;
    EXPECT_EQ(first.rfind("monkey: seed 5 played 1 days with ", 0), 0u) << first;
    EXPECT_NE(first.find(", no breach\n"), std::string::npos) << first;
    Forget();
    EXPECT_EQ(Play(5, 1), first);
}

TEST_F(MonkeyPlayerTest, ABrokenBoardStopsItWithTheSeedTheDayTheFrameAndTheEvent) {
    // Once the day is served, a piece claims a plate another piece stands on.
    bool broken = false;
    std::string report = Play(9, 3, [&] {
        if (broken || !Serving() || Items().FoodItemDrags.size() < 2) return;
        auto first = Items().FoodItemDrags.begin(), second = std::next(first);
        second->second->currentGridIndex = first->first;
        broken = true;
    });
    ASSERT_TRUE(broken);
    EXPECT_TRUE(breached);
    EXPECT_EQ(report.rfind("monkey: BREACH with seed 9 on day 1 (level 1, day 1 of it), frame ", 0), 0u) << report;
    EXPECT_NE(report.find(" holds 2 foods: "), std::string::npos) << report;
    EXPECT_NE(report.find("\n  recent gestures:\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\n  open panels: MainViewPanel TopViewPanel"), std::string::npos) << report;
}

}  // namespace
