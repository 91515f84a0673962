#pragma once
// The boot settings given at start (the command line): each one set here wins over the value the
// first scene's Boot component carries.
#include <optional>
#include <string>

#include "boot/PlayMode.h"

struct BootSettings {
    static inline std::optional<PlayMode> playMode;
    static inline std::optional<std::string> hostServerIP;
    static inline std::optional<std::string> appVersion;

    // "offline", "host" or a PlayMode name; false for anything else.
    static bool ParsePlayMode(const std::string& text, PlayMode& out);
    static void Reset() {
        playMode.reset();
        hostServerIP.reset();
        appVersion.reset();
    }
};
