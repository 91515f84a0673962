#pragma once
// The game's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CommandLine {
    bool help = false;
    bool version = false;
    std::string dataDir;
    std::string contentDir;  // the built-in content, when it is not where it is looked for
    std::string playMode = "offline";  // offline | host
    std::string server;
    bool headless = false;
    int frames = -1;  // headless: how many frames to run (-1: until the game quits)
    std::string screenshot;
    std::optional<uint64_t> seed;
    bool autoplay = false;
    bool monkey = false;
    bool acceptUpdates = false;  // headless: take a found content update without asking
    std::string player = "greedy";  // with --autoplay: greedy | casual | planner
    bool fastSettlement = false;    // with --autoplay: switch the fast settlement on
    int days = -1;
    bool summary = false;
    std::string frameTimes;
};

struct ParseResult {
    CommandLine options;
    std::string error;  // empty when the line was valid
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();
