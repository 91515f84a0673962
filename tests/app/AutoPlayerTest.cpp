// The headless player at a rent it cannot pay: it watches the advert when one is ready and goes
// on to the next level, otherwise it closes the stall and starts over; its lines say which.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/AutoPlayer.h"
#include "engine/ads/RewardedVideo.h"
#include "ui/GameRunTest.h"

namespace {

class AutoPlayerTest : public GameRunTest {
  protected:
    ~AutoPlayerTest() override { Adverts::SetSdk(nullptr); }

    // Level 2's last day with a rent far out of reach, then `days` days of play.
    std::string Play(int days) {
        std::ofstream(Platform::DataDirectory() / "gameData_v5.json")
            << R"({"playerGold": 0, "totalRounds": 4, "currentRound": 3, "remainingRounds": 1,
                   "targetGold": 5000, "currentLevel": 2, "isFirstLoadLevel": false,
                   "isFirstPlayStartAnime": false, "isFirstPlayHowToPlayAnime": false})";
        Boot();
        std::FILE* out = std::tmpfile();
        {
            AutoPlayer bot(*Engine::Current(), days, out);
            EXPECT_TRUE(RunUntil([&] { return bot.finished(); }, 300));
        }
        std::string text;
        std::rewind(out);
        for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
        std::fclose(out);
        return text;
    }
};

TEST_F(AutoPlayerTest, WatchesTheAdvertToGoOnWhenOneIsReady) {
    std::string out = Play(2);
    EXPECT_NE(out.find(" gold for a rent of 5000; watching the advert to go on\n"), std::string::npos) << out;
    EXPECT_NE(out.find("level 3 begins: 4 days, a rent of 205, 0 gold\n"), std::string::npos) << out;
    EXPECT_EQ(Player().CurrentLevel.Value(), 3);
}

TEST_F(AutoPlayerTest, ClosesTheStallWhenNoAdvertIsReady) {
    setenv("FOODSTALL_AD_APP_KEY", "not-a-key", 1);  // the network refuses the game: no advert loads
    std::string out = Play(2);
    unsetenv("FOODSTALL_AD_APP_KEY");
    EXPECT_NE(out.find(" gold for a rent of 5000; no advert is ready, closing the stall\n"),
              std::string::npos)
        << out;
    EXPECT_NE(
        out.find("the stall is closed; starting over\nlevel 1 begins: 3 days, a rent of 42, 0 gold\nday 1: "),
        std::string::npos)
        << out;
    EXPECT_EQ(Player().CurrentLevel.Value(), 1);
}

}  // namespace
