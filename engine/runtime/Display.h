#pragma once
// Runs the game on screen or headless: opens a resizable, high-DPI aware portrait window (or,
// headless, an offscreen picture drawn by SDL's software renderer), turns SDL events into the
// event system's input, steps the Engine, draws the UI after the frame, presents, and can save
// a screenshot. The canvases are letterboxed into the window; the bars are a neutral dark
// colour. Headless runs step frames of 1/60 s as fast as possible.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

class Engine;
class OffscreenTarget;
class SdlRenderer;
class UIRenderer;
struct SDL_Renderer;
struct SDL_Window;
union SDL_Event;

struct DisplayOptions {
    bool headless = false;  // sets SDL_VIDEODRIVER=offscreen before SDL starts
    int width = 450;        // window size in logical pixels; headless: picture size in pixels
    int height = 800;
    std::string title = "小吃摊";
    int frames = -1;           // stop after this many frames (-1: until the game quits)
    std::string screenshot;    // PNG written after frame screenshotFrame (or after the last one)
    int screenshotFrame = -1;  // -1: after the last frame of the run
    // Headless runs draw only the frames that are saved, unless this is set; a window draws
    // every frame.
    bool drawEveryFrame = false;
    // A file that gets, when the run ends, each frame's time in the engine (Engine::Step) in
    // milliseconds, one line per frame: the engine's own work, for benchmarks.
    std::string frameTimes;
};

// Whether a window can be shown: SDL_VIDEODRIVER names a driver, DISPLAY names an X display, or
// a Wayland socket is there ($WAYLAND_DISPLAY, else wayland-0, in $XDG_RUNTIME_DIR). `env` reads
// an environment variable (null when unset).
bool DesktopAvailable(const std::function<const char*(const char*)>& env);

class Display {
public:
    Display();
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // False (with an error line) when neither window nor picture can be made. Without a desktop
    // (and no SDL_VIDEODRIVER asked for) it opens nothing and logs nothing: noDisplay() says so,
    // and the caller tells the player.
    bool Open(const DisplayOptions& options);
    bool noDisplay() const { return noDisplay_; }
    void Close();
    bool isOpen() const { return backend_ != nullptr; }
    bool headless() const { return options_.headless; }

    // Runs frames until the game asks to quit, the window is closed or options.frames ran.
    // Returns the process exit status (0, or 1 when a screenshot could not be written). In the
    // browser the page's animation frames run them and this never returns.
    int Run(Engine& engine);
    // One frame: events, Engine::Step, drawing, overlays, present. False once the run is over.
    bool Frame(Engine& engine);
    // Writes the current frame as a PNG (drawing it first if it was not drawn).
    bool SaveScreenshot(const std::string& path);

    // Drawn over the UI every frame before presenting (the on-screen log console).
    int AddOverlay(std::function<void(SDL_Renderer*)> draw);
    void RemoveOverlay(int id);
    // Sees every SDL event first; returning true keeps it from the game.
    int AddEventFilter(std::function<bool(const SDL_Event&)> filter);
    void RemoveEventFilter(int id);

    SDL_Window* window() const { return window_; }  // null headless
    SDL_Renderer* renderer() const;
    int framesRun() const { return framesRun_; }
    bool quitRequested() const { return quit_; }

    Color32 barColor{23, 23, 28, 255};

private:
    void PollEvents(Engine& engine);
    void Translate(const SDL_Event& e, Engine& engine);
    void UpdateScreenSize();
    Vector2 WindowToScreen(int x, int y) const;
    int FingerIndex(int64_t fingerId, bool create);
    void DrawFrame();
    // options.frameTimes, written when the run ends; false (with an error line) when it cannot be.
    bool WriteFrameTimes();
    // Shows the drawn frame in the window, keeping to the game's frame-rate settings.
    void Present(Engine& engine);

    DisplayOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* windowRenderer_ = nullptr;
    bool vsync_ = false;
    std::unique_ptr<OffscreenTarget> offscreen_;
    std::unique_ptr<SdlRenderer> backend_;
    std::unique_ptr<UIRenderer> ui_;
    uint32_t sdlSystems_ = 0;
    int framesRun_ = 0;
    int drawnFrame_ = -1;
    bool quit_ = false;
    bool decodingAhead_ = false;
    bool noDisplay_ = false;
    bool screenshotFailed_ = false;
    uint64_t lastCounter_ = 0;
    std::vector<std::pair<int, std::function<void(SDL_Renderer*)>>> overlays_;
    std::vector<std::pair<int, std::function<bool(const SDL_Event&)>>> filters_;
    int nextId_ = 1;
    std::vector<int64_t> fingers_;  // SDL finger ids by our small index
    std::vector<float> stepTimes_;   // ms, when options.frameTimes is set
};
