/*
 * Checks the panel animator by stepping the engine in fixed frames and comparing scale, opacity
 * and position with values worked out from the easing functions. A panel is built through Make, an
 * enter or exit is started on it, and the state is read after a known number of frames. A table
 * covers the animation types and their curves; the other tests cover interruption, delays, sounds,
 * disabling and the opacity component. Completion callbacks only count their calls, so a missing,
 * early or repeated completion shows up as a wrong number.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/tween/TweenEase.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "game/core/PlayerModel.h"
#include "support/GameTestSupport.h"
#include "ui/framework/UIAnimator.h"

namespace {

// Ten of these frames make up kDuration, so after n frames an animation of that length has
// progress n / 10.
constexpr float kDt = 0.04f;
constexpr float kDuration = 0.4f;
// Away from the origin and different on each axis, so an animation that returned to zero or mixed
// up x and y would be noticed.
const Vector2 kHome{30, 40};

class UIAnimatorTest : public GameTest {
  protected:
    // The canvas has to exist before Make, which parents its panels to it, and the audio manager
    // before the tests that count sounds.
    void SetUp() override {
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        AddAudioManager();
    }

    // A panel at kHome whose animator is set up before it is created.
    UIAnimator* Make(const std::function<void(UIAnimator&)>& setup) {
        GameObject* go = GameObject::Create("Panel", canvas);
        go->transform().SetAnchoredPosition(kHome);
        // Kept inactive while the component is added and set up, because the animator looks at its
        // types when it is created; the SetActive(true) below lets that happen with the final
        // settings.
        go->SetActive(false);
        UIAnimator* a = go->AddComponent<UIAnimator>();
        // Off, so activating the panel starts nothing and a test chooses its own first frame. The
        // setup function runs after these defaults and may override them.
        a->playOnEnable = false;
        a->enterDuration = a->exitDuration = kDuration;
        a->scaleFrom = 0.2f;
        a->bounceScale = 1.3f;
        setup(*a);
        go->SetActive(true);
        return a;
    }
    static float Alpha(UIAnimator* a) {
        // A panel without a CanvasGroup counts as fully opaque, so tests can ask for the opacity
        // whatever the animation type.
        CanvasGroup* g = a->gameObject()->GetComponent<CanvasGroup>();
        return g ? g->alpha() : 1;
    }
    static float ScaleOf(UIAnimator* a) { return a->transform().localScale().x; }
    static Vector2 Pos(UIAnimator* a) { return a->transform().anchoredPosition(); }
    void Frames(int n) { engine.RunFrames(n, kDt); }

    GameObject* canvas = nullptr;
};

enum class Prop { Alpha, Scale, X, Y };

// One row of the table: an animation, the property to watch, its two end values and the curve that
// should join them.
struct CurveCase {
    const char* name;
    bool exit;
    UIAnimationType type;
    // Kept as an int so that rows can hold values such as 42 and -1, which should fall back to
    // linear.
    int ease;  // UIEaseType value as a template may hold it
    Prop prop;
    float from, to;
    Ease curve;  // the curve expected to drive it
    // How many frames to run before sampling; it must stay below 10, since the test expects the
    // callback not to have run yet.
    int frames;
};

// Home is (30, 40), the slide offset 500, scales run between 0.2 and 1.
const CurveCase kCurves[] = {
    {"fade in, linear", false, UIAnimationType::Fade, 0, Prop::Alpha, 0, 1, Ease::Linear, 3},
    {"fade in, in-out sine", false, UIAnimationType::Fade, 1, Prop::Alpha, 0, 1, Ease::InOutSine, 3},
    {"scale in, out back", false, UIAnimationType::Scale, 2, Prop::Scale, 0.2f, 1, Ease::OutBack, 7},
    {"scale in, out elastic", false, UIAnimationType::Scale, 3, Prop::Scale, 0.2f, 1, Ease::OutElastic, 3},
    {"scale in, out bounce", false, UIAnimationType::Scale, 4, Prop::Scale, 0.2f, 1, Ease::OutBounce, 3},
    {"slide in from the left, out quart", false, UIAnimationType::SlideFromLeft, 6, Prop::X, -470, 30,
     Ease::OutQuart, 3},
    {"slide in from the right, in-out quad", false, UIAnimationType::SlideFromRight, 5, Prop::X, 530, 30,
     Ease::InOutQuad, 3},
    {"slide in from the top", false, UIAnimationType::SlideFromTop, 0, Prop::Y, 540, 40, Ease::Linear, 7},
    {"slide in from the bottom", false, UIAnimationType::SlideFromBottom, 0, Prop::Y, -460, 40, Ease::Linear,
     3},
    {"scale and fade in: opacity", false, UIAnimationType::ScaleAndFade, 5, Prop::Alpha, 0, 1,
     Ease::InOutQuad, 3},
    {"scale and fade in: scale", false, UIAnimationType::ScaleAndFade, 5, Prop::Scale, 0.2f, 1,
     Ease::InOutQuad, 3},
    {"bounce in ignores its ease", false, UIAnimationType::Bounce, 0, Prop::Scale, 0.2f, 1, Ease::OutBounce,
     3},
    {"ease out of range is linear", false, UIAnimationType::Scale, 42, Prop::Scale, 0.2f, 1, Ease::Linear, 3},
    {"negative ease is linear", false, UIAnimationType::Scale, -1, Prop::Scale, 0.2f, 1, Ease::Linear, 7},
    {"fade out", true, UIAnimationType::Fade, 5, Prop::Alpha, 1, 0, Ease::InOutQuad, 3},
    {"scale out", true, UIAnimationType::Scale, 6, Prop::Scale, 1, 0.2f, Ease::OutQuart, 3},
    {"slide out to the left", true, UIAnimationType::SlideFromLeft, 0, Prop::X, 30, -470, Ease::Linear, 3},
    {"slide out to the right", true, UIAnimationType::SlideFromRight, 0, Prop::X, 30, 530, Ease::Linear, 3},
    {"slide out upwards", true, UIAnimationType::SlideFromTop, 0, Prop::Y, 40, 540, Ease::Linear, 3},
    {"slide out downwards", true, UIAnimationType::SlideFromBottom, 1, Prop::Y, 40, -460, Ease::InOutSine, 3},
    {"scale and fade out: opacity", true, UIAnimationType::ScaleAndFade, 0, Prop::Alpha, 1, 0, Ease::Linear,
     3},
    {"scale and fade out: scale", true, UIAnimationType::ScaleAndFade, 0, Prop::Scale, 1, 0.2f, Ease::Linear,
     3},
    {"bounce out backs in", true, UIAnimationType::Bounce, 0, Prop::Scale, 1, 0.2f, Ease::InBack, 3},
    {"popup out backs in", true, UIAnimationType::Popup, 0, Prop::Scale, 1, 0.2f, Ease::InBack, 7},
};

// Samples each row once on the way and once after the end, so both the curve and the final value
// are checked.
TEST_F(UIAnimatorTest, EachTypeMovesItsPropertyAlongItsCurve) {
    for (const CurveCase& c : kCurves) {
        SCOPED_TRACE(c.name);
        UIAnimator* a = Make([&](UIAnimator& an) {
            if (c.exit) {
                an.exitType = c.type;
                an.exitEase = static_cast<UIEaseType>(c.ease);
                // The direction that is not under test is set to None, so only the row's own type
                // can influence the panel.
                an.enterType = UIAnimationType::None;
            } else {
                an.enterType = c.type;
                an.enterEase = static_cast<UIEaseType>(c.ease);
                an.exitType = UIAnimationType::None;
            }
        });
        int done = 0;
        if (c.exit)
            a->PlayExit([&] { ++done; });
        else
            a->PlayEnter([&] { ++done; });
        Frames(c.frames);
        // For the slide in from the top, 7 frames give progress 7 * 0.04 / 0.4 = 0.7 and a linear
        // y of 540 - 500 * 0.7 = 190.
        float expected = c.from + (c.to - c.from) * EvaluateEase(c.curve, c.frames * kDt / kDuration);
        float actual = c.prop == Prop::Alpha   ? Alpha(a)
                       : c.prop == Prop::Scale ? ScaleOf(a)
                       : c.prop == Prop::X     ? Pos(a).x
                                               : Pos(a).y;
        // The tolerance grows with the distance: 0.002 for opacity, but 1 unit for a slide of 500.
        EXPECT_NEAR(actual, expected, 2e-3f * std::max(1.0f, std::abs(c.to - c.from)));
        EXPECT_EQ(done, 0);
        // With the frames already run this goes past the tenth, so the animation is over and a
        // second call of the callback would be counted too.
        Frames(10);
        EXPECT_EQ(done, 1);
        float end = c.prop == Prop::Alpha   ? Alpha(a)
                    : c.prop == Prop::Scale ? ScaleOf(a)
                    : c.prop == Prop::X     ? Pos(a).x
                                            : Pos(a).y;
        EXPECT_NEAR(end, c.to, 1e-4f);
        // The frame after Destroy lets the removal take effect before the next row builds its
        // panel.
        GameObject::Destroy(a->gameObject());
        engine.RunFrames(1, kDt);
    }
}

TEST_F(UIAnimatorTest, PopupRisesPastItsEndThenSettles) {
    UIAnimator* a = Make([](UIAnimator& an) { an.enterType = UIAnimationType::Popup; });
    a->PlayEnter();
    // The start state is applied inside PlayEnter itself, before a frame has run, so the panel is
    // not shown at full size first.
    EXPECT_FLOAT_EQ(ScaleOf(a), 0.2f);
    struct Step {
        int frames;  // since the start
        float scale;
    };
    // The rise from 0.2 to 1.3 takes 6 frames and the fall to 1 takes the other 4. OutQuad at 0.5
    // is 0.75, so the halfway values are 0.2 + 1.1 * 0.75 = 1.025 and 1.3 - 0.3 * 0.75 = 1.075.
    const Step steps[] = {
        {3, 0.2f + 1.1f * EvaluateEase(Ease::OutQuad, 0.5f)},  // halfway up, 0.12 of 0.24 s
        {6, 1.3f},                                             // the peak at 0.6 of the duration
        {8, 1.3f - 0.3f * EvaluateEase(Ease::OutQuad, 0.5f)},  // halfway down
        {10, 1.0f},
    };
    int at = 0;
    for (const Step& s : steps) {
        // Steps are counted from the start, so only the difference to the previous one is run: 3,
        // 3, 2 and 2 frames.
        Frames(s.frames - at);
        at = s.frames;
        EXPECT_NEAR(ScaleOf(a), s.scale, 2e-3f) << "after " << s.frames << " frames";
    }
}

TEST_F(UIAnimatorTest, AnExitDuringTheEnterStartsWhereTheEnterStopped) {
    UIAnimator* a = Make([](UIAnimator& an) {
        an.enterType = UIAnimationType::Scale;
        an.enterEase = UIEaseType::Linear;
        an.exitType = UIAnimationType::Scale;
        an.exitEase = UIEaseType::Linear;
    });
    int entered = 0, exited = 0;
    a->PlayEnter([&] { ++entered; });
    Frames(3);
    float stopped = ScaleOf(a);
    // Three of ten frames: 0.2 + 0.8 * 0.3 = 0.44.
    EXPECT_NEAR(stopped, 0.2f + 0.8f * 0.3f, 1e-3f);
    a->PlayExit([&] { ++exited; });
    EXPECT_FLOAT_EQ(ScaleOf(a), stopped);  // no reset
    Frames(1);
    // The exit runs from the stopped value to 0.2 over its full duration, so one frame covers a
    // tenth of the way: 0.44 - 0.024 = 0.416.
    EXPECT_NEAR(ScaleOf(a), stopped + (0.2f - stopped) * 0.1f, 1e-3f);
    Frames(20);
    EXPECT_NEAR(ScaleOf(a), 0.2f, 1e-5f);
    // The interrupted enter drops its callback; only the exit reports that it completed.
    EXPECT_EQ(entered, 0);
    EXPECT_EQ(exited, 1);
}

TEST_F(UIAnimatorTest, TheExitCompletesOnceAfterItsDelay) {
    UIAnimator* a = Make([](UIAnimator& an) {
        an.enterType = UIAnimationType::None;
        an.exitType = UIAnimationType::Fade;
        an.exitDelay = 0.3f;
        an.exitDuration = 0.2f;
    });
    int exited = 0;
    a->PlayExit([&] { ++exited; });
    Frames(7);  // 0.28 s: still waiting
    EXPECT_FLOAT_EQ(Alpha(a), 1);
    Frames(4);  // 0.44 s: fading
    EXPECT_LT(Alpha(a), 1);
    EXPECT_EQ(exited, 0);
    Frames(4);  // 0.6 s
    EXPECT_EQ(exited, 1);
    EXPECT_FLOAT_EQ(Alpha(a), 0);  // left in the exit's end state
    Frames(30);
    EXPECT_EQ(exited, 1);
}

TEST_F(UIAnimatorTest, NoneCompletesAtOnceWithoutASoundOrAfterItsDelay) {
    UIAnimator* a = Make([](UIAnimator& an) {
        an.enterType = UIAnimationType::None;
        an.exitType = UIAnimationType::None;
    });
    int done = 0;
    a->PlayEnter([&] { ++done; });
    // Without a delay the callback runs inside the call itself; no frame has passed yet.
    EXPECT_EQ(done, 1);
    a->PlayExit([&] { ++done; });
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(AudioManager::Instance()->audioSourcesList().empty());

    a->enterDelay = 0.2f;
    a->PlayEnter([&] { ++done; });
    EXPECT_EQ(done, 2);
    // The delay of 0.2 s is five frames; the sixth leaves room for rounding in the summed frame
    // times.
    Frames(6);
    EXPECT_EQ(done, 3);
}

TEST_F(UIAnimatorTest, EveryEnterRestartsFromTheEnterStateWithItsSound) {
    UIAnimator* a = Make([](UIAnimator& an) {
        an.enterType = UIAnimationType::Scale;
        an.exitType = UIAnimationType::Fade;
        // Overrides the default of Make, so that activating the panel already starts an enter and
        // its sound.
        an.playOnEnable = true;
    });
    // Enabled: the first enter starts by itself; a panel's DoOpen then starts it again.
    Frames(2);
    EXPECT_GT(ScaleOf(a), 0.2f);
    a->PlayEnter();
    EXPECT_FLOAT_EQ(ScaleOf(a), 0.2f);
    GameArch()->GetModel<PlayerModel>()->soundSwitch = false;
    a->PlayExit();
    // Silences the third enter by the animator's own flag; the player's sound switch is off at
    // this point as well.
    a->playEnterSound = false;
    a->PlayEnter();
    // Two enter sounds; the exit's is asked for with the switch off and plays nothing.
    EXPECT_EQ(Playing("uishow"), 2);
    EXPECT_EQ(Playing("close_window"), 0);
    GameArch()->GetModel<PlayerModel>()->soundSwitch = true;
    a->PlayExit();
    // Exactly one, so the exit asked for while the switch was off was not kept for later.
    EXPECT_EQ(Playing("close_window"), 1);
}

TEST_F(UIAnimatorTest, ADisabledPanelIsHomeFullSizeAndOpaque) {
    UIAnimator* a = Make([](UIAnimator& an) {
        an.enterType = UIAnimationType::SlideFromBottom;
        an.exitType = UIAnimationType::ScaleAndFade;
    });
    int exited = 0;
    a->PlayExit([&] { ++exited; });
    Frames(3);
    ASSERT_LT(Alpha(a), 1);
    // Opacity, scale and position are checked right after this call without a frame between, so
    // the reset has to happen in the disabling itself.
    a->gameObject()->SetActive(false);
    EXPECT_FLOAT_EQ(Alpha(a), 1);
    EXPECT_FLOAT_EQ(ScaleOf(a), 1);
    EXPECT_FLOAT_EQ(Pos(a).x, kHome.x);
    EXPECT_FLOAT_EQ(Pos(a).y, kHome.y);
    a->gameObject()->SetActive(true);
    Frames(20);
    EXPECT_EQ(exited, 0);  // the stopped exit never completes

    a->PlayEnter();
    Frames(3);
    a->ResetToOriginal();
    EXPECT_FLOAT_EQ(Pos(a).y, kHome.y);
    // The slide started at y = 40 - 500 = -460; were it still running after the reset, these
    // frames would move the panel away from home again.
    Frames(3);
    EXPECT_FLOAT_EQ(Pos(a).y, kHome.y);
}

TEST_F(UIAnimatorTest, AGroupOpacityIsAddedAtCreationOnlyForFadingTypes) {
    UIAnimator* scaling = Make([](UIAnimator& an) {
        an.enterType = UIAnimationType::Scale;
        an.exitType = UIAnimationType::Bounce;
    });
    EXPECT_EQ(scaling->gameObject()->GetComponent<CanvasGroup>(), nullptr);
    // Choosing a fading type later does not add the component; only the types held at creation
    // decide.
    scaling->SetEnterType(UIAnimationType::Fade);
    EXPECT_EQ(scaling->gameObject()->GetComponent<CanvasGroup>(), nullptr);

    UIAnimator* fading = Make([](UIAnimator& an) {
        an.enterType = UIAnimationType::Scale;
        an.exitType = UIAnimationType::ScaleAndFade;
    });
    EXPECT_NE(fading->gameObject()->GetComponent<CanvasGroup>(), nullptr);
}

}  // namespace
