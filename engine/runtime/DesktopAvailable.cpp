/*
 * Decides from environment variables and one file lookup whether there is a desktop to show a
 * window on.
 */
#include <filesystem>

#include "engine/runtime/Display.h"

namespace {

bool Set(const char* value) { return value && *value; }

}  // namespace

bool DesktopAvailable(const std::function<const char*(const char*)>& env) {
    if (Set(env("SDL_VIDEODRIVER")) || Set(env("DISPLAY"))) return true;
    std::filesystem::path socket = Set(env("WAYLAND_DISPLAY")) ? env("WAYLAND_DISPLAY") : "wayland-0";
    if (socket.is_relative()) {
        if (!Set(env("XDG_RUNTIME_DIR"))) return false;
        socket = std::filesystem::path(env("XDG_RUNTIME_DIR")) / socket;
    }
    // With the error_code, a lookup that fails counts as no socket instead of throwing.
    std::error_code ec;
    return std::filesystem::exists(socket, ec);
}
