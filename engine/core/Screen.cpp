/*
 * Keeps one screen size and an optional safe area for the whole process.
 */
#include "engine/core/Screen.h"

#include <algorithm>

namespace Screen {
namespace {

struct State {
    int width = 450, height = 800;
    std::optional<Rect> safe;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

int width() {
    return state().width;
}
int height() {
    return state().height;
}
Vector2 size() {
    return {static_cast<float>(state().width), static_cast<float>(state().height)};
}

void SetSize(int w, int h) {
    // At least one pixel each way: SetSize(0, -5) gives 1 x 1.
    state().width = std::max(1, w);
    state().height = std::max(1, h);
}

Rect safeArea() {
    const State& s = state();
    // A simulated area is returned as it was set; a later SetSize does not adjust it.
    if (s.safe) return *s.safe;
    return {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
}

void SetSafeArea(std::optional<Rect> area) {
    state().safe = area;
}

}  // namespace Screen
