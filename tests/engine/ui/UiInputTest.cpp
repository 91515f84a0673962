/*
 * Checks how queued input becomes visible frame by frame. A test queues events on the current
 * EventSystem, and engine.Step delivers them to listeners and updates the state polled through
 * Input. Since the down, up and phase answers hold for a single frame, the checks must directly
 * follow the step they belong to.
 */
#include "UiTestSupport.h"

using namespace uitest;

namespace {

class UiInputTest : public UiTest {};

TEST_F(UiInputTest, KeysReachListenersAndArePolledPerFrame) {
    auto& events = EventSystem::Current();
    std::vector<std::pair<KeyCode, bool>> heard;
    int id = events.AddKeyListener([&](KeyCode k, bool down) { heard.emplace_back(k, down); });
    // One call queues both halves of the press, and they arrive in separate frames: down in the
    // first step, up in the second. Delivered together, GetKey could never be seen as true.
    events.QueueKeyPress(KeyCode::Escape);

    engine.Step(1 / 60.0f);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    engine.Step(1 / 60.0f);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    EXPECT_EQ(heard,
              (std::vector<std::pair<KeyCode, bool>>{{KeyCode::Escape, true}, {KeyCode::Escape, false}}));

    events.RemoveKeyListener(id);
    events.QueueKeyPress(KeyCode::F);
    // Two frames give the down and the up time to arrive, so a listener that was still attached
    // would raise the count.
    engine.RunFrames(2);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(UiInputTest, MouseAndTouchesArePolledWithTheirPhases) {
    auto& events = EventSystem::Current();
    events.QueuePointerDown({100, 200});
    // The extra argument is a touch id; without it the event belongs to the mouse. The two are
    // tracked apart, so mousePosition stays at (100, 200).
    events.QueuePointerDown({300, 300}, 0);
    engine.Step(1 / 60.0f);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::AnyPointerDown());
    EXPECT_EQ(Input::mousePosition(), Vector2(100, 200));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);

    events.QueuePointerMove({310, 300}, 0);
    engine.Step(1 / 60.0f);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, 0));

    engine.Step(1 / 60.0f);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

    events.QueuePointerUp({310, 300}, 0);
    events.QueuePointerUp({100, 200});
    engine.Step(1 / 60.0f);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // An ended touch is still listed for the frame of its release and goes in the next one.
    engine.Step(1 / 60.0f);
    EXPECT_EQ(Input::touchCount(), 0);
}

// Handlers that queue input see it in the next frame, never in the same pass.
TEST_F(UiInputTest, InputQueuedWhileDeliveringWaitsForTheNextFrame) {
    auto& events = EventSystem::Current();
    int seen = 0;
    events.AddKeyListener([&](KeyCode k, bool down) {
        if (!down) return;
        ++seen;
        // B queues nothing further, so the queue is empty after the second step.
        if (k == KeyCode::A) events.QueueKeyDown(KeyCode::B);
    });
    events.QueueKeyDown(KeyCode::A);
    engine.Step(1 / 60.0f);
    EXPECT_EQ(seen, 1);
    engine.Step(1 / 60.0f);
    EXPECT_EQ(seen, 2);
    EXPECT_FALSE(events.hasQueuedInput());
}

}  // namespace
