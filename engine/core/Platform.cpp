/*
 * Keeps the replaceable services of the program: two random generators, a clock and the data
 * directory. Each sits in a function-local static, made on first use, so it is ready even for code
 * that runs during static initialisation. Setting a generator or clock destroys the previous one,
 * so references from Random, ShowRandom or Clock must not be kept across a change.
 */
#include "engine/core/Platform.h"

#include <cstdlib>
#include <ctime>
#include <random>

namespace {

class MersenneRandom : public IRandom {
public:
    explicit MersenneRandom(uint64_t seed) : engine_(seed) {}
    int Range(int lo, int hi) override {
        // The distribution needs lo <= hi and includes both ends: Range(5, 2) draws from 2 to 5.
        if (hi < lo) std::swap(lo, hi);
        return std::uniform_int_distribution<int>(lo, hi)(engine_);
    }
    float Value() override { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine_); }

private:
    std::mt19937_64 engine_;
};

class SystemClock : public IClock {
public:
    LocalDateTime Now() override {
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        // tm counts years from 1900 and months from 0, so 125 and 0 become 2025 and 1.
        return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    }
};

std::unique_ptr<IRandom>& randomSlot() {
    static std::unique_ptr<IRandom> r = std::make_unique<MersenneRandom>(std::random_device{}());
    return r;
}

std::unique_ptr<IRandom>& showRandomSlot() {
    static std::unique_ptr<IRandom> r = std::make_unique<MersenneRandom>(std::random_device{}());
    return r;
}

std::unique_ptr<IClock>& clockSlot() {
    static std::unique_ptr<IClock> c = std::make_unique<SystemClock>();
    return c;
}

std::filesystem::path& dataDirSlot() {
    static std::filesystem::path p;
    return p;
}

}  // namespace

namespace Platform {

IRandom& Random() { return *randomSlot(); }
void SetRandom(std::unique_ptr<IRandom> random) {
    // Null brings back a freshly seeded generator; the one behind ShowRandom is left alone.
    randomSlot() = random ? std::move(random) : std::make_unique<MersenneRandom>(std::random_device{}());
}
void SeedRandom(uint64_t seed) {
    randomSlot() = std::make_unique<MersenneRandom>(seed);
    // The changed seed keeps the two sequences from running in step, yet both repeat for the same
    // seed.
    showRandomSlot() = std::make_unique<MersenneRandom>(seed ^ 0x9E3779B97F4A7C15ull);
}
IRandom& ShowRandom() { return *showRandomSlot(); }

IClock& Clock() { return *clockSlot(); }
void SetClock(std::unique_ptr<IClock> clock) {
    clockSlot() = clock ? std::move(clock) : std::make_unique<SystemClock>();
}

std::filesystem::path DataDirectory() {
    auto& p = dataDirSlot();
    if (!p.empty()) return p;
    // An empty variable counts as unset. This one is used as it is, while the later choices add a
    // folder of their own.
    if (const char* env = std::getenv("FOODSTALL_DATA_DIR"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "foodstall";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "foodstall";
    return std::filesystem::current_path() / "foodstall-data";
}

// An empty path hands the choice back to the environment.
void SetDataDirectory(const std::filesystem::path& dir) { dataDirSlot() = dir; }

}  // namespace Platform
