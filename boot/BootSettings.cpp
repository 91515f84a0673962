/*
 * Turns play mode text into the enum, trying two short words before the enum's own names.
 */
#include "boot/BootSettings.h"

// Matching is exact, case included; out keeps its old value when the result is false.
bool BootSettings::ParsePlayMode(const std::string& text, PlayMode& out) {
    if (text == "offline") {
        out = PlayMode::OfflinePlayMode;
        return true;
    }
    if (text == "host") {
        out = PlayMode::HostPlayMode;
        return true;
    }
    // The index doubles as the enum value, so the names must stand in value order from 0.
    for (int i = 0; i < EnumNames<PlayMode>::count; ++i) {
        if (text == EnumNames<PlayMode>::names[i]) {
            out = static_cast<PlayMode>(i);
            return true;
        }
    }
    return false;
}
