#pragma once
// Platform services behind small interfaces, so tests and the bot can replace them:
// the uniform random source, the local clock and the persistent data directory.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

class IRandom {
public:
    virtual ~IRandom() = default;
    // Uniform integer from minInclusive to maxInclusive, both included.
    virtual int Range(int minInclusive, int maxInclusive) = 0;
    // Uniform float in [0, 1).
    virtual float Value() = 0;
};

struct LocalDateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class IClock {
public:
    virtual ~IClock() = default;
    virtual LocalDateTime Now() = 0;
};

namespace Platform {

IRandom& Random();
// Null puts back an unseeded source.
void SetRandom(std::unique_ptr<IRandom> random);
// Replaces both random sources by seeded ones (the --seed option).
void SeedRandom(uint64_t seed);
// Draws that change only what is shown (a shake, which customer walks up) come from a source of
// their own, so that a seed replays the same game however much of it is shown.
IRandom& ShowRandom();

IClock& Clock();
// Null puts back the system clock.
void SetClock(std::unique_ptr<IClock> clock);

// Where saves live: set by --data-dir, else $FOODSTALL_DATA_DIR, else $XDG_DATA_HOME/foodstall,
// else ~/.local/share/foodstall.
std::filesystem::path DataDirectory();
void SetDataDirectory(const std::filesystem::path& dir);

}  // namespace Platform

// A clock that stays where tests put it.
class FixedClock : public IClock {
public:
    explicit FixedClock(LocalDateTime t) : now(t) {}
    LocalDateTime Now() override { return now; }
    LocalDateTime now;
};
