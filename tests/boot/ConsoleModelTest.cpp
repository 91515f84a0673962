// The log console's model without a window: the lines it keeps with their levels, clearing,
// its font size and layout, and scrolling by drag and fling.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>

#include "boot/ConsoleToScreen.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"

namespace {

// These tests set and read the console component's fields directly and call its steps by hand,
// with no frame drawn in between. Log calls reach the component as soon as it exists and is
// enabled, and end up in its entries. The layout, drag and fling tests supply the screen size,
// list rectangle and content height themselves, since drawing does not fill them in here. Each
// test gets a new engine and console, a fixed clock and an empty log history.
class ConsoleModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The fixed time makes the "[09:05:07]" prefix of each message exact, so whole lines can
        // be compared.
        Platform::SetClock(std::make_unique<FixedClock>(LocalDateTime{2024, 5, 1, 9, 5, 7}));
        Log::ClearHistory();
        console = GameObject::Create("Console")->AddComponent<ConsoleToScreen>();
    }
    void TearDown() override { Platform::SetClock(nullptr); }
    Engine engine;
    ConsoleToScreen* console = nullptr;
};

TEST_F(ConsoleModelTest, KeepsTheLatestLinesWithTheirLevelsUntilCleared) {
    Log::Info("第一行");
    Log::Warning("warn");
    Log::Error("bad");
    ASSERT_EQ(console->logEntries().size(), 3u);
    EXPECT_EQ(console->logEntries()[0].message, "[09:05:07] 第一行");
    EXPECT_EQ(console->logEntries()[1].type, LogLevel::Warning);
    EXPECT_EQ(console->logEntries()[2].type, LogLevel::Error);
    EXPECT_EQ(ConsoleToScreen::GetLogColor(LogLevel::Error), (Color{1, 0, 0, 1}));
    EXPECT_EQ(ConsoleToScreen::GetLogColor(LogLevel::Warning), (Color{1, 0.92156863f, 0.015686275f, 1}));
    EXPECT_EQ(ConsoleToScreen::GetLogColor(LogLevel::Info), (Color{1, 1, 1, 1}));
    // A new line jumps the view to the end.
    EXPECT_EQ(console->scrollPosition.y, FLT_MAX);

    console->ClearLogs();
    EXPECT_TRUE(console->logEntries().empty());
    EXPECT_EQ(console->scrollPosition.y, 0);
    for (int i = 1; i <= 101; ++i) Log::Info("line {0}", i);
    ASSERT_EQ(console->logEntries().size(), 100u);
    EXPECT_EQ(console->logEntries().front().message, "[09:05:07] line 2");

    // Disabled, it stops listening.
    console->SetEnabled(false);
    Log::Info("unseen");
    EXPECT_EQ(console->logEntries().back().message, "[09:05:07] line 101");
}

// The size scales with the screen: base 14 at half of 1080x1920 would be 7 and is raised to 10.
// Base 80 at full scale gives 50, not 60, so the base is limited before scaling; 50 at four times
// the size gives 200, cut to 60.
TEST_F(ConsoleModelTest, FontSizeFollowsTheScreenWithinItsLimits) {
    struct Case {
        int w, h, base;
        int expected;
    } cases[] = {
        {1080, 1920, 14, 14}, {540, 960, 14, 10},   {2160, 3840, 14, 28},
        {1080, 1920, 80, 50}, {4320, 7680, 50, 60},
    };
    for (auto& c : cases) {
        console->SetFontSize(c.base);
        console->InitStyles(c.w, c.h);
        EXPECT_EQ(console->adaptedFontSize, c.expected) << c.w << "x" << c.h << " base " << c.base;
    }
    console->SetFontSize(14);
    console->InitStyles(1000, 1000);
    auto l = console->ComputeLayout(1000, 1000);
    EXPECT_FLOAT_EQ(l.scrollView.x, 10);
    EXPECT_FLOAT_EQ(l.clearButton.height, 50);  // max(13 * 2.5, 1000 * 0.05)
    EXPECT_FLOAT_EQ(l.scrollView.height, 1000 - 50 - 30);
    EXPECT_FLOAT_EQ(l.hideButton.x, 150 + 20);
}

// A drag moves the offset by twice the pointer's travel, and the last movement becomes the fling's
// speed.
TEST_F(ConsoleModelTest, DraggingScrollsInsideTheListAndAFlingSlowsDown) {
    console->scrollViewRect = {0, 0, 100, 100};
    console->totalContentHeight = 5000;
    console->scrollPosition = {0, 500};
    using P = ConsoleToScreen::Pointer;
    // Outside the list nothing happens.
    console->HandleTouchScroll(P{true, true, {50, 150}});
    console->HandleTouchScroll(P{true, false, {50, 120}});
    EXPECT_FALSE(console->isDragging);
    EXPECT_EQ(console->scrollPosition.y, 500);

    console->HandleTouchScroll(P{true, true, {50, 80}});
    console->HandleTouchScroll(P{true, false, {50, 60}});
    EXPECT_EQ(console->scrollPosition.y, 540);  // 20 units up, twice the speed
    EXPECT_EQ(console->scrollVelocity, 40);
    console->HandleTouchScroll(P{false, false, {50, 60}});
    EXPECT_FALSE(console->isDragging);
    float expected = 540, v = 40;
    int steps = 0;
    // The speed starts at 40 and loses 5% a call, so it takes 117 moves to fall to 0.1 and one
    // more call to become zero. The offset ends near 1338, well short of the 4900 limit, so
    // clamping cannot disturb the sums. The step limit keeps a fling that never stops from hanging
    // the test.
    while (console->scrollVelocity != 0 && steps < 1000) {
        console->ApplyInertia();
        if (std::fabs(v) > 0.1f) {
            expected += v;
            v *= 0.95f;
        } else {
            v = 0;
        }
        ++steps;
        ASSERT_FLOAT_EQ(console->scrollPosition.y, expected);
    }
    EXPECT_LE(std::fabs(v), 0.1f);
    // The offset never passes the end of the list.
    console->scrollPosition.y = FLT_MAX;
    // The largest offset is the content less the visible height: 5000 - 100 = 4900.
    console->ClampScrollPosition();
    EXPECT_EQ(console->scrollPosition.y, 4900);
}

}  // namespace
