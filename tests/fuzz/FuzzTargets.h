#pragma once
// Entry points for the fuzzers: each reads outside bytes the way the game does and must neither
// crash nor hang on any input. The libFuzzer programs call them, and the corpus test replays the
// committed inputs through them in every build.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Fuzz {

// The four data tables (foodItemCSV, foodImpactCSV, foodMergeCSV, TaskCSV), separated by NUL
// bytes, loaded as the game loads them, read into records and checked.
int Tables(const uint8_t* data, std::size_t size);
// The four save files (game data, owned foods, impacts, merges), separated by NUL bytes, loaded
// into the player model and the systems by the game's start-up, then saved again.
int Saves(const uint8_t* data, std::size_t size);
// A template (first byte even) or a scene (odd), read and made into objects.
int Templates(const uint8_t* data, std::size_t size);
// A package manifest (first byte % 3 == 0), a version answer (1) or a signature (2).
int Manifest(const uint8_t* data, std::size_t size);
// A bundle file as stored (scrambled), read through the game's bundle reader, every entry read.
int Bundle(const uint8_t* data, std::size_t size);
// The built-in file list, parsed and asked about files.
int BuiltinList(const uint8_t* data, std::size_t size);

struct Target {
    const char* name;
    int (*run)(const uint8_t*, std::size_t);
};
const std::vector<Target>& Targets();

}  // namespace Fuzz
