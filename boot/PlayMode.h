/*
 * Defines the play modes, stored as 32-bit integers, and turns a mode into its name.
 */
#pragma once
// How the boot flow sets the content package up.
#include <cstdint>
#include <string>

#include "engine/core/FieldBinder.h"

enum class PlayMode : int32_t {
    EditorSimulateMode = 0,
    OfflinePlayMode = 1,
    HostPlayMode = 2,
    WebPlayMode = 3
};

// The names must stand in the order of the enum values, since PlayModeName uses the value as
// index.
FOODSTALL_ENUM_NAMES(PlayMode, "EditorSimulateMode", "OfflinePlayMode", "HostPlayMode", "WebPlayMode");

// A number cast from outside the enum, such as 7 or -1, gives "Unknown" instead of reading past
// the table.
inline const char* PlayModeName(PlayMode m) {
    int i = static_cast<int>(m);
    return i >= 0 && i < EnumNames<PlayMode>::count ? EnumNames<PlayMode>::names[i] : "Unknown";
}
