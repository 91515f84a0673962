// The browser's frame loop: the page's animation frames run one frame each, so the browser paces
// the game by the screen's refresh and nothing may block or wait.
#include <SDL.h>
#include <emscripten.h>

#include "engine/core/Engine.h"
#include "engine/runtime/Display.h"

// A page cannot close itself: it says that the game has ended (app/web/pre.js).
EM_JS(void, foodstall_game_ended, (int status), {
    if (Module.onGameEnded) Module.onGameEnded(status);
});

namespace {

struct Loop {
    Display* display = nullptr;
    Engine* engine = nullptr;
};

void RunFrame(void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    if (loop->display->Frame(*loop->engine)) return;
    emscripten_cancel_main_loop();
    foodstall_game_ended(0);
}

}  // namespace

void Display::Present(Engine&) {
    SDL_RenderPresent(windowRenderer_);
}

int Display::Run(Engine& engine) {
    static Loop loop;
    loop = {this, &engine};
    // Never returns: main's objects stay alive while the page runs the loop.
    emscripten_set_main_loop_arg(RunFrame, &loop, 0, 1);
    return screenshotFailed_ ? 1 : 0;
}
