#pragma once
// Sound clips made in memory: silent 16-bit mono PCM of a given length.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/audio/AudioClip.h"

inline AudioClip MakeWavClip(const std::string& name, double seconds, int rate = 22050) {
    uint32_t samples = static_cast<uint32_t>(seconds * rate);
    uint32_t dataBytes = samples * 2;
    AudioClip clip{name, {}};
    auto put = [&clip](const void* p, std::size_t n) {
        auto* b = static_cast<const uint8_t*>(p);
        clip.data.insert(clip.data.end(), b, b + n);
    };
    auto u32 = [&put](uint32_t v) { put(&v, 4); };  // the machine is little-endian, like WAV
    auto u16 = [&put](uint16_t v) { put(&v, 2); };
    put("RIFF", 4);
    u32(36 + dataBytes);
    put("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    put("data", 4);
    u32(dataBytes);
    clip.data.resize(clip.data.size() + dataBytes, 0);
    return clip;
}
