// A page always has somewhere to draw: its canvas.
#include "engine/runtime/Display.h"

bool DesktopAvailable(const std::function<const char*(const char*)>&) {
    return true;
}
