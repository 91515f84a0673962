#pragma once
// A sound file as stored in assets/audio; the audio system decodes it when it plays it.
#include <cstdint>
#include <string>
#include <vector>

struct AudioClip {
    std::string name;
    std::vector<uint8_t> data;
};
