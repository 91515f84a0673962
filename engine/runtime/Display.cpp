/*
 * Opens a window or an offscreen picture and runs the game on it one frame at a time. Open has to
 * succeed first: without the drawing backend it creates, Frame and SaveScreenshot return false.
 * Frame polls SDL events, steps the engine, draws if this run draws the frame, saves a due
 * screenshot and presents, in that order. Events pass the filters before they are translated into
 * queued input, with positions converted through the size held in Screen. Comparing framesRun_
 * with drawnFrame_ tells whether the current frame still has to be drawn.
 */
#include "engine/runtime/Display.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/assets/Sprite.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/package/PackageOperation.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIRenderer.h"

namespace {

// Letters, digits and function keys are mapped by offset, so SDLK_c becomes KeyCode::A plus 2.
// This needs KeyCode to keep A to Z, Alpha0 to Alpha9 and F1 to F12 as unbroken ascending runs.
// Keys without a match give None, which Translate drops.
KeyCode KeyFromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        default:
            return KeyCode::None;
    }
}

// 0 means a button without an id, and Translate drops its events, so no real mouse id may be 0.
int MouseId(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return Input::kMouseLeft;
        case SDL_BUTTON_RIGHT:
            return Input::kMouseRight;
        case SDL_BUTTON_MIDDLE:
            return Input::kMouseMiddle;
        default:
            return 0;
    }
}

bool Set(const char* value) { return value && *value; }

}  // namespace

// Defined here because the unique_ptr members need complete types, which the header only
// forward-declares.
Display::Display() = default;

Display::~Display() {
    Close();
}

// Closes whatever was open first, so it can be called again with new options. A failure at any
// step leaves the display closed; overlays and event filters are kept either way.
bool Display::Open(const DisplayOptions& options) {
    Close();
    options_ = options;
    options_.width = std::max(1, options_.width);
    options_.height = std::max(1, options_.height);
    quit_ = false;
    framesRun_ = 0;
    drawnFrame_ = -1;
    screenshotFailed_ = false;
    stepTimes_.clear();
    noDisplay_ = false;

    if (options_.headless) {
        // The last argument replaces a driver already set in the environment, and it has to happen
        // before SDL starts a subsystem.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // The picture needs no video subsystem; events are still wanted for SDL's own queue.
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) sdlSystems_ |= SDL_INIT_EVENTS;
        offscreen_ = std::make_unique<OffscreenTarget>(options_.width, options_.height);
        if (!offscreen_->ok()) {
            Close();
            return false;
        }
        Screen::SetSize(options_.width, options_.height);
        backend_ = std::make_unique<SdlRenderer>(offscreen_->renderer());
    } else {
        // SDL falls back to its invisible drivers when there is no desktop: a window nobody sees.
        bool asked = Set(SDL_getenv("SDL_VIDEODRIVER"));
        if (!DesktopAvailable([](const char* name) { return SDL_getenv(name); })) {
            noDisplay_ = true;
            return false;
        }
        // Keeps SDL from making touch events out of mouse input, which would report one click
        // twice.
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
#ifndef __EMSCRIPTEN__
        // Every sprite is drawn at the size it was scaled to once, so the CPU draws a frame
        // quickly, and SDL's software renderer starts in a fraction of the time an OpenGL
        // context takes (without a GPU most of all). SDL_RENDER_DRIVER still picks another.
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
#endif
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            Log::Error("Window cannot be opened: {0}", SDL_GetError());
            return false;
        }
        // Recorded only after success, because Close shuts down just the subsystems noted here.
        sdlSystems_ |= SDL_INIT_VIDEO | SDL_INIT_EVENTS;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!asked && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
            noDisplay_ = true;
            Close();
            return false;
        }
        window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options_.width, options_.height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            Log::Error("Window cannot be opened: {0}", SDL_GetError());
            Close();
            return false;
        }
        // If an accelerated renderer with vertical sync is refused, a plain software one is tried
        // before giving up.
        windowRenderer_ =
            SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!windowRenderer_) windowRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!windowRenderer_) {
            Log::Error("Renderer cannot be created: {0}", SDL_GetError());
            Close();
            return false;
        }
        SDL_RendererInfo info;
        // Takes what the renderer reports rather than what was requested, since the fallback did
        // not ask for vertical sync. Present compares this with the game's own setting.
        vsync_ = SDL_GetRendererInfo(windowRenderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
        UpdateScreenSize();
        backend_ = std::make_unique<SdlRenderer>(windowRenderer_);
    }
    ui_ = std::make_unique<UIRenderer>();
    // What is drawn every frame is best decoded before its first frame, on other threads. A
    // headless run draws only the frames it saves: their pictures are decoded then.
    decodingAhead_ = !options_.headless || options_.drawEveryFrame;
    if (decodingAhead_) Sprites::DecodeAhead(true);
    // Starts the clock last, so the first frame's time step does not include the time spent
    // opening.
    lastCounter_ = SDL_GetPerformanceCounter();
    return true;
}

// Tears down in reverse order of creation: the backend was built on the renderer, the renderer on
// the window, and the window needs the video subsystem. Each handle is cleared, so a second call,
// such as the destructor's, finds nothing left to free.
void Display::Close() {
    if (decodingAhead_) Sprites::DecodeAhead(false);
    decodingAhead_ = false;
    backend_.reset();
    ui_.reset();
    offscreen_.reset();
    if (windowRenderer_) SDL_DestroyRenderer(windowRenderer_);
    windowRenderer_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdlSystems_) SDL_QuitSubSystem(sdlSystems_);
    sdlSystems_ = 0;
    fingers_.clear();
}

SDL_Renderer* Display::renderer() const {
    return offscreen_ ? offscreen_->renderer() : windowRenderer_;
}

// Asks for the renderer's output in pixels, which on a high-DPI screen is larger than the window's
// size in points. A failed query or an empty size keeps the previous one.
void Display::UpdateScreenSize() {
    if (!windowRenderer_) return;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(windowRenderer_, &w, &h) == 0 && w > 0 && h > 0) Screen::SetSize(w, h);
}

Vector2 Display::WindowToScreen(int x, int y) const {
    // Window points to drawable pixels (high-DPI), at the centre of the pixel, y up.
    float kx = 1, ky = 1;
    if (window_) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        if (ww > 0 && wh > 0) {
            kx = static_cast<float>(Screen::width()) / ww;
            ky = static_cast<float>(Screen::height()) / wh;
        }
    }
    // With a 450x800 window drawn at 900x1600, both factors are 2, so the top left point (0, 0)
    // becomes (1, 1599).
    return {(x + 0.5f) * kx, Screen::height() - (y + 0.5f) * ky};
}

// Gives each finger a small index that stays the same while it is down. Slots are never erased,
// only marked -1 and reused: if fingers 0 and 1 are down and 0 lifts, the next finger gets 0 and
// the other keeps 1. Without create, an unknown finger gives -1.
int Display::FingerIndex(int64_t fingerId, bool create) {
    for (std::size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i] == fingerId) return static_cast<int>(i);
    if (!create) return -1;
    for (std::size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i] == -1) {
            fingers_[i] = fingerId;
            return static_cast<int>(i);
        }
    fingers_.push_back(fingerId);
    return static_cast<int>(fingers_.size()) - 1;
}

void Display::Translate(const SDL_Event& e, Engine& engine) {
    EventSystem& events = engine.Service<EventSystem>();
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                UpdateScreenSize();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // the finger events carry it
            int id = MouseId(e.button.button);
            if (id == 0) break;
            Vector2 p = WindowToScreen(e.button.x, e.button.y);
            if (e.type == SDL_MOUSEBUTTONDOWN)
                events.QueuePointerDown(p, id);
            else
                events.QueuePointerUp(p, id);
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Vector2 p = WindowToScreen(e.motion.x, e.motion.y);
            bool any = false;
            // Each held button is a pointer of its own, so a drag with two buttons moves both.
            // With none held, the left pointer carries the hover.
            if (e.motion.state & SDL_BUTTON_LMASK) events.QueuePointerMove(p, Input::kMouseLeft), any = true;
            if (e.motion.state & SDL_BUTTON_RMASK) events.QueuePointerMove(p, Input::kMouseRight), any = true;
            if (e.motion.state & SDL_BUTTON_MMASK)
                events.QueuePointerMove(p, Input::kMouseMiddle), any = true;
            if (!any) events.QueuePointerMove(p, Input::kMouseLeft);
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            // A flipped wheel reports its amounts with the opposite sign; the factor turns them
            // back.
            float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            events.QueueScroll(WindowToScreen(mx, my), {e.wheel.preciseX * dir, e.wheel.preciseY * dir});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Skips touches that SDL made from the mouse, the counterpart of the SDL_TOUCH_MOUSEID
            // checks above.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            // Finger positions run from 0 to 1 with y down, so (0.5, 0.25) on a 900x1600 screen
            // becomes (450, 1200).
            Vector2 p{e.tfinger.x * Screen::width(), Screen::height() - e.tfinger.y * Screen::height()};
            int index = FingerIndex(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            // A motion or lift whose press was not seen here has no index and is dropped.
            if (index < 0) break;
            if (e.type == SDL_FINGERDOWN) {
                events.QueuePointerDown(p, index);
            } else if (e.type == SDL_FINGERMOTION) {
                events.QueuePointerMove(p, index);
            } else {
                events.QueuePointerUp(p, index);
                // Freed only after the lift is queued under this index, so the next finger can
                // take it.
                fingers_[index] = -1;
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Key repeats are dropped, so holding a key queues one press and one release.
            if (e.key.repeat) break;
            KeyCode k = KeyFromSdl(e.key.keysym.sym);
            if (k == KeyCode::None) break;
            if (e.type == SDL_KEYDOWN)
                events.QueueKeyDown(k);
            else
                events.QueueKeyUp(k);
            break;
        }
        default:
            break;
    }
}

void Display::PollEvents(Engine& engine) {
    // A headless run goes on even if SDL's events failed to start; there is then nothing to poll.
    if (!(sdlSystems_ & SDL_INIT_EVENTS)) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        bool taken = false;
        // Filters run in the order they were added, and the first to return true hides the event
        // from later filters too. A filter must not add or remove filters while it runs, since
        // that changes the vector being walked.
        for (auto& [id, f] : filters_)
            if (f && f(e)) {
                taken = true;
                break;
            }
        if (!taken) Translate(e, engine);
    }
}

void Display::DrawFrame() {
    if (!ui_ || !backend_) return;
    DrawList& list = ui_->list();
    ui_->Build(list);
    list.clearColor = barColor;
    backend_->Draw(list);
    // Overlays go last so that they cover the UI. The same rule holds as for filters: a callback
    // must not change the list.
    for (auto& [id, draw] : overlays_)
        if (draw) draw(renderer());
    // SDL may batch its drawing calls; flushing carries them out now, before the picture is read
    // or presented.
    SDL_RenderFlush(renderer());
    drawnFrame_ = framesRun_;
}

bool Display::Frame(Engine& engine) {
    if (!isOpen()) return false;
    PollEvents(engine);

    float dt = 1.0f / 60.0f;
    if (!options_.headless) {
        uint64_t now = SDL_GetPerformanceCounter();
        dt = static_cast<float>(now - lastCounter_) / static_cast<float>(SDL_GetPerformanceFrequency());
        // Present also measures from this counter, so its wait covers the whole frame, including
        // the step and the drawing.
        lastCounter_ = now;
        dt = std::clamp(dt, 0.0f, 0.1f);  // a stall (dragging the window) is not a leap in game time
    }
    // Headless frames run on a virtual clock: the network's answers must not depend on how many
    // of them fit into its real time, and the disk's waits fall between frames, not in one.
    if (options_.headless) {
        OperationRunner::WaitForNetwork();
        engine.RunBetweenFrames();
    }
    if (options_.frameTimes.empty()) {
        engine.Step(dt);
    } else {
        uint64_t t0 = SDL_GetPerformanceCounter();
        engine.Step(dt);
        // Counter ticks times 1000 over ticks per second gives milliseconds: 50,000 ticks at
        // 10,000,000 per second are 5 ms.
        stepTimes_.push_back(static_cast<float>(static_cast<double>(SDL_GetPerformanceCounter() - t0) * 1000.0 /
                                                static_cast<double>(SDL_GetPerformanceFrequency())));
    }
    ++framesRun_;

    if (!options_.headless || options_.drawEveryFrame) DrawFrame();
    // Worked out after the step, so a quit requested during it ends the run with this frame. The
    // limit is also checked only here, so frames = 0 still runs one.
    bool last = quit_ || engine.application().quitRequested ||
                (options_.frames >= 0 && framesRun_ >= options_.frames);
    // Saved before Present, because the window's back buffer is only reliable until then. A
    // failure does not stop the run; it shows up in Run's exit status.
    if (!options_.screenshot.empty() &&
        (framesRun_ == options_.screenshotFrame || (options_.screenshotFrame < 0 && last))) {
        if (!SaveScreenshot(options_.screenshot)) screenshotFailed_ = true;
    }
    if (windowRenderer_) Present(engine);
    return !last;
}

bool Display::WriteFrameTimes() {
    if (options_.frameTimes.empty()) return true;
    std::FILE* f = std::fopen(options_.frameTimes.c_str(), "w");
    bool ok = f != nullptr;
    if (f) {
        for (float t : stepTimes_) std::fprintf(f, "%.4f\n", t);
        // Output is buffered, so a full disk may only show when the file is closed; that result
        // decides success.
        ok = std::fclose(f) == 0;
    }
    if (!ok) Log::Error("Frame times cannot be written to {0}", options_.frameTimes);
    return ok;
}

bool Display::SaveScreenshot(const std::string& path) {
    if (!isOpen()) return false;
    // Covers headless runs that skip drawing. A frame already drawn is not drawn again, so its
    // overlays are not called twice.
    if (drawnFrame_ != framesRun_) DrawFrame();
    if (offscreen_) return offscreen_->SavePng(path);
    // The window's back buffer still holds the drawn frame until it is presented.
    int w = Screen::width(), h = Screen::height();
    // The surface has the same pixel format as the read below, so the pixels can be copied
    // straight into its rows.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    bool ok =
        SDL_RenderReadPixels(windowRenderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0 &&
        IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) Log::Error("Screenshot {0} cannot be written: {1}", path, SDL_GetError());
    SDL_FreeSurface(s);
    return ok;
}

int Display::AddOverlay(std::function<void(SDL_Renderer*)> draw) {
    // Overlays and filters draw ids from one counter that starts at 1, so 0 can serve callers as
    // "none". Removing an unknown id does nothing.
    int id = nextId_++;
    overlays_.emplace_back(id, std::move(draw));
    return id;
}

void Display::RemoveOverlay(int id) {
    std::erase_if(overlays_, [id](auto& o) { return o.first == id; });
}

int Display::AddEventFilter(std::function<bool(const SDL_Event&)> filter) {
    int id = nextId_++;
    filters_.emplace_back(id, std::move(filter));
    return id;
}

void Display::RemoveEventFilter(int id) {
    std::erase_if(filters_, [id](auto& f) { return f.first == id; });
}
