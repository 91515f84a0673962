// The desktop's frame loop: frames run back to back, paced by vertical sync or a wait.
#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/runtime/Display.h"

void Display::Present(Engine& engine) {
    // The game's vertical-sync setting (0: off) wins over the renderer's default.
    bool wantVsync = engine.application().vSyncCount > 0;
    if (wantVsync != vsync_ && SDL_RenderSetVSync(windowRenderer_, wantVsync ? 1 : 0) == 0) vsync_ = wantVsync;
    SDL_RenderPresent(windowRenderer_);
    int fps = engine.application().targetFrameRate;
    if (!vsync_ && fps > 0) {
        double frameTime = 1.0 / fps;
        double spent =
            static_cast<double>(SDL_GetPerformanceCounter() - lastCounter_) / SDL_GetPerformanceFrequency();
        if (spent < frameTime) SDL_Delay(static_cast<uint32_t>((frameTime - spent) * 1000));
    }
}

int Display::Run(Engine& engine) {
    while (Frame(engine)) {
    }
    bool timesWritten = WriteFrameTimes();
    return screenshotFailed_ || !timesWritten ? 1 : 0;
}
