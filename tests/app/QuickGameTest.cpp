// The quick game of the balance report plays the same game as the real one: with the same seed
// and player, the headless player's day lines in the real game (drags, panels, animations) and
// the quick game's are the same, day for day (the real game plays with the fast settlement on,
// which changes nothing but the time it takes).
#include <cstdio>
#include <string>

#include "app/AutoPlayer.h"
#include "engine/core/Platform.h"
#include "game/balance/BoardPlayer.h"
#include "game/balance/QuickGame.h"
#include "ui/GameRunTest.h"

namespace {

class QuickGameTest : public GameRunTest, public ::testing::WithParamInterface<const char*> {
  protected:
    static std::string Read(std::FILE* f) {
        std::string text;
        std::rewind(f);
        for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
        std::fclose(f);
        return text;
    }
    // The first `days` day lines (and the level lines between them).
    static std::string Days(const std::string& text, int days) {
        std::string out;
        size_t at = 0;
        for (int seen = 0; seen < days && at < text.size();) {
            size_t nl = text.find('\n', at);
            std::string line = text.substr(at, nl - at + 1);
            at = nl == std::string::npos ? text.size() : nl + 1;
            if (line.rfind("day ", 0) == 0) ++seen;
            if (line.rfind("day ", 0) == 0 || line.rfind("level ", 0) == 0) out += line;
        }
        return out;
    }
};

TEST_P(QuickGameTest, PlaysTheRealGameDayForDay) {
    constexpr int kDays = 4;
    constexpr uint64_t kSeed = 3;
    Platform::SeedRandom(kSeed);
    Boot();
    Player().fastSettlement = true;  // the same game, in less time
    std::FILE* real = std::tmpfile();
    {
        AutoPlayer bot(*Engine::Current(), kDays, real, GetParam(), kSeed);
        ASSERT_TRUE(RunUntil([&] { return bot.finished(); }, 400));
    }
    Shutdown();

    Engine engine;
    Platform::SeedRandom(kSeed);
    std::FILE* quick = std::tmpfile();
    std::unique_ptr<BoardPlayer> player = BoardPlayer::Make(GetParam(), kSeed);
    QuickGameOptions options;
    options.trace = quick;
    options.goOnAfterMissedRent = true;
    QuickGameResult result = QuickGame::Play(*player, options);
    EXPECT_GE(result.days, kDays);

    std::string expected = Days(Read(real), kDays);
    EXPECT_NE(expected.find("day 4: "), std::string::npos) << expected;
    EXPECT_EQ(Days(Read(quick), kDays), expected);
}

INSTANTIATE_TEST_SUITE_P(Players, QuickGameTest, ::testing::Values("greedy", "casual", "planner"));

}  // namespace
