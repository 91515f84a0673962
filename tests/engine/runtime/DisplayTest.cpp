/*
 * Checks how an application run is driven through Display: opened from its options, stepped frame
 * by frame on the fixture's engine, and ended by a frame count or a quit request. A small scene of
 * a green square on a red ground lets saved pictures be checked by single pixels, and an SDL event
 * is followed from the queue to a handler on the square. The last tests decide from environment
 * variables whether there is a desktop at all, and what Open reports when there is none. Headless
 * runs are used wherever a window is not the point.
 */
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/UiTestSupport.h"

#include "engine/runtime/Display.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace uitest;

namespace {

// Asks the application to quit in its fifth frame. The test for equality raises the request once,
// even if frames went on afterwards.
class QuitAfter : public Component {
public:
    int frames = 0;
    int quitAt = 5;

protected:
    void OnFrame() override {
        if (++frames == quitAt) Engine::Current()->application().quitRequested = true;
    }
};

class DisplayTest : public UiTest {
protected:
    // Both images share the position {0, 0}, and the square is made second so that it is drawn
    // over the background. The tests rely on green at the middle of the picture and red well away
    // from it.
    void MakeScene() {
        Canvas* c = MakeCanvas();
        MakeImage(c->gameObject(), "Background", {0, 0}, {1280, 2276}, {1, 0, 0, 1});
        button = MakeImage(c->gameObject(), "Target", {0, 0}, {200, 200}, {0, 1, 0, 1});
    }
    // Converts to a known format of four bytes a pixel first, since a loaded PNG may come in
    // another one. The pitch is in bytes, hence the division by 4 to index 32-bit pixels. Only the
    // converted copy is freed; the caller still owns the surface passed in.
    static Color32 PixelOf(SDL_Surface* s, int x, int y) {
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        Color32 out;
        SDL_GetRGBA(static_cast<uint32_t*>(c->pixels)[y * c->pitch / 4 + x], c->format, &out.r, &out.g,
                    &out.b, &out.a);
        SDL_FreeSurface(c);
        return out;
    }
    // Null until MakeScene has run.
    Image* button = nullptr;
};

TEST_F(DisplayTest, HeadlessRunStepsFramesAndWritesAScreenshot) {
    MakeScene();
    TempDir dir;
    DisplayOptions o;
    o.headless = true;
    o.width = 300;
    o.height = 600;
    o.frames = 3;
    o.screenshot = (dir.path() / "shot.png").string();
    o.frameTimes = (dir.path() / "times.txt").string();
    Display display;
    ASSERT_TRUE(display.Open(o));
    // Open alone sets the screen size; no frame has run yet.
    EXPECT_EQ(Screen::width(), 300);
    int drawn = 0;
    display.AddOverlay([&](SDL_Renderer*) { ++drawn; });
    EXPECT_EQ(display.Run(engine), 0);
    EXPECT_EQ(display.framesRun(), 3);
    EXPECT_EQ(drawn, 1);  // headless: only the saved frame is drawn
    EXPECT_EQ(engine.frameCount(), 3);
    EXPECT_NEAR(engine.time(), 3 / 60.0f, 1e-5);

    SDL_Surface* shot = IMG_Load(o.screenshot.c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 300);
    EXPECT_EQ(shot->h, 600);
    EXPECT_EQ(PixelOf(shot, 150, 300), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(PixelOf(shot, 150, 100), (Color32{255, 0, 0, 255}));
    SDL_FreeSurface(shot);

    // One engine time per frame.
    std::ifstream times(o.frameTimes);
    std::vector<double> ms;
    for (double t; times >> t;) ms.push_back(t);
    ASSERT_EQ(ms.size(), 3u);
    for (double t : ms) EXPECT_GE(t, 0);
}

TEST_F(DisplayTest, FrameTimesThatCannotBeWrittenFailTheRun) {
    MakeScene();
    TempDir dir;
    DisplayOptions o;
    o.headless = true;
    o.frames = 2;
    // The folder "missing" is never created, so the file cannot be opened for writing.
    o.frameTimes = (dir.path() / "missing" / "times.txt").string();
    Display display;
    ASSERT_TRUE(display.Open(o));
    LogCapture log;
    EXPECT_EQ(display.Run(engine), 1);
    EXPECT_TRUE(log.Has(LogLevel::Error, "Frame times cannot be written to " + o.frameTimes));
}

TEST_F(DisplayTest, RunEndsWhenTheGameQuits) {
    MakeScene();
    // No frame count is set here, so the quit request is what ends the run.
    QuitAfter* q = GameObject::Create("Quitter")->AddComponent<QuitAfter>();
    DisplayOptions o;
    o.headless = true;
    Display display;
    ASSERT_TRUE(display.Open(o));
    display.Run(engine);
    EXPECT_EQ(q->frames, 5);
    EXPECT_EQ(display.framesRun(), 5);
}

TEST_F(DisplayTest, WindowOnTheOffscreenVideoDriverDrawsAndReadsBack) {
    // The driver and the hints must be in place before Open, because SDL reads them when it starts
    // video and creates the renderer.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);  // never a visible window in tests
    // The GL drivers keep caches that the leak checker reports; the window code path is the same.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    MakeScene();
    TempDir dir;
    DisplayOptions o;
    o.frames = 2;
    o.screenshot = (dir.path() / "window.png").string();
    Display display;
    if (!display.Open(o)) GTEST_SKIP() << "no video driver";
    ASSERT_NE(display.window(), nullptr);
    int overlays = 0;
    display.AddOverlay([&](SDL_Renderer*) { ++overlays; });
    EXPECT_EQ(display.Run(engine), 0);
    // With a window every frame is drawn, so the overlay runs twice, against once for the three
    // headless frames above.
    EXPECT_EQ(overlays, 2);
    SDL_Surface* shot = IMG_Load(o.screenshot.c_str());
    ASSERT_NE(shot, nullptr);
    // The options give no size, so the middle is taken from the saved picture itself.
    EXPECT_EQ(PixelOf(shot, shot->w / 2, shot->h / 2), (Color32{0, 255, 0, 255}));
    SDL_FreeSurface(shot);
}

TEST_F(DisplayTest, SdlEventsBecomePointerEventsOnTheScreen) {
    MakeScene();
    DisplayOptions o;
    o.headless = true;
    o.width = 450;
    o.height = 800;
    Display display;
    ASSERT_TRUE(display.Open(o));
    std::vector<std::string> hits;
    struct Probe : Component, IPointerDownHandler {
        std::vector<std::string>* out = nullptr;
        void OnPointerDown(PointerEventData& e) override {
            out->push_back(e.pointerPressRaycast.gameObject->name());
        }
    };
    auto* probe = button->gameObject()->AddComponent<Probe>();
    probe->out = &hits;

    // A press at the middle of the picture, given in window pixels (y down).
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 225;
    e.button.y = 400;
    // SDL copies the event into its queue; nothing reaches the handler until Frame takes it out.
    SDL_PushEvent(&e);
    display.Frame(engine);
    EXPECT_EQ(hits, (std::vector<std::string>{"Target"}));
    const PointerEventData* d = EventSystem::Current().PointerData(Input::kMouseLeft);
    ASSERT_NE(d, nullptr);
    // Positions name the pixel's centre and count y upwards: 225 + 0.5 = 225.5 and 800 - 400 - 0.5
    // = 399.5.
    EXPECT_EQ(d->position, Vector2(225.5f, 399.5f));
}

// Sets or clears environment variables for one test, and puts them back.
class ScopedEnv {
public:
    // Only the first call for a name saves the old value, so setting it twice still restores the
    // original. The value is copied into a string because setenv may invalidate the pointer from
    // getenv. A null value removes the variable.
    void Set(const char* name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        for (auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    // An empty optional means the variable did not exist, which is kept apart from one set to an
    // empty text.
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(DesktopAvailableTest, ADriverAnXDisplayOrAWaylandSocketIsADesktop) {
    TempDir runtime;
    // Plain files stand for the sockets: the check passes on their presence, without anything
    // listening.
    std::ofstream(runtime.path() / "wayland-0").put('x');
    std::ofstream(runtime.path() / "wayland-7").put('x');
    std::string dir = runtime.path().string(), absolute = (runtime.path() / "wayland-7").string();
    struct Case {
        std::map<std::string, std::string> env;
        bool expected;
    } cases[] = {
        {{}, false},
        {{{"SDL_VIDEODRIVER", "offscreen"}}, true},
        {{{"DISPLAY", ":0"}}, true},
        {{{"DISPLAY", ""}}, false},
        {{{"XDG_RUNTIME_DIR", dir}}, true},  // the default socket name
        {{{"XDG_RUNTIME_DIR", dir}, {"WAYLAND_DISPLAY", "wayland-7"}}, true},
        {{{"XDG_RUNTIME_DIR", dir}, {"WAYLAND_DISPLAY", "wayland-3"}}, false},
        {{{"WAYLAND_DISPLAY", absolute}}, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, false},  // a relative name needs the runtime folder
    };
    for (const Case& c : cases) {
        // Answers like getenv, with null for a missing name, but from the case's own map, so the
        // process environment plays no part. The pointers stay valid because the map outlives the
        // call.
        auto env = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        std::string shown;
        for (auto& [k, v] : c.env) shown += k + "=" + v + " ";
        EXPECT_EQ(DesktopAvailable(env), c.expected) << shown;
    }
}

TEST(DisplayNoDesktopTest, AWindowWithoutADesktopIsNotOpenedOnAnInvisibleDriver) {
    struct Case {
        const char* display;
        const char* why;
    } cases[] = {
        {nullptr, "nothing in the environment"},
        // SDL cannot reach that X server and falls back to its offscreen driver.
        {":987", "an X display that is not there"},
    };
    for (const Case& c : cases) {
        // Declared before the display, so the environment is put back only after the display is
        // gone, and each case starts from the original variables.
        ScopedEnv env;
        env.Set("SDL_VIDEODRIVER", nullptr);
        env.Set("DISPLAY", c.display);
        env.Set("WAYLAND_DISPLAY", nullptr);
        env.Set("XDG_RUNTIME_DIR", nullptr);
        Display display;
        EXPECT_FALSE(display.Open(DisplayOptions{})) << c.why;
        // Tells a missing desktop apart from other reasons for Open to fail.
        EXPECT_TRUE(display.noDisplay()) << c.why;
        EXPECT_FALSE(display.isOpen()) << c.why;
    }
}

}  // namespace
