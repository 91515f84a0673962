// The game killed at every save of a scripted game, just before and just after the rename that
// completes the save, then started again on the same folder:
//   - every file parses, and once the folder is opened the saves are exactly those before the
//     interrupted step or after it, never a mix of the two (all four files compared);
//   - the game starts on them with the documented roll-back: the gold from before an unfinished
//     settlement and its day given back, so the rent is never taken twice.
// The scripted game is played by the headless player in three parts: a new game through the
// first level's rent into the second level; the second level's last day with a rent out of
// reach, and the advert taken; the same day with no advert, and the stall closed.
//
// The walk runs with the writer in the caller's thread, so that every frame's step is a save of
// its own; the writer thread only merges steps, which leaves a subset of these states.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/SaveFolder.h"
#include "support/Process.h"
#include "support/TempDir.h"


namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr int kShards = 4;
const char* const kFiles[] = {"gameData_v5.json", "foodInstanceData_v5.json", "foodImpactData_v5.json",
                              "foodMergeData_v5.json"};

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Json ParseSave(const std::string& bytes) {
    std::string text = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? bytes.substr(3) : bytes;
    return Json::parse(text);
}

// The four save files of a folder, parsed; a file that does not parse fails the test.
using Saves = std::map<std::string, Json>;
Saves ReadSaves(const fs::path& dir) {
    Saves saves;
    for (const char* name : kFiles) {
        if (!fs::exists(dir / name)) continue;
        try {
            saves[name] = ParseSave(ReadBytes(dir / name));
        } catch (const std::exception& e) {
            ADD_FAILURE() << name << " does not parse: " << e.what();
        }
    }
    return saves;
}

struct Outcome {
    bool killed = false;
    int exitStatus = -1;
    std::string output;
};

// The game with extra environment settings; its output goes to a file.
Outcome Foodstall(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& log) {
    std::vector<std::string> all = {FOODSTALL_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv = process::Pointers(all);
    std::vector<std::string> envStrings = process::HeadlessEnvironment(env);
    std::vector<char*> envp = process::Pointers(envStrings);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    Outcome out;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return out;
    int status = 0;
    waitpid(pid, &status, 0);
    out.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    out.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    out.output = ReadBytes(log);
    return out;
}

// The game killed `delay` ms after it entered its n-th settlement.
Outcome KillDuringSettlement(const std::vector<std::string>& args, const std::vector<std::string>& env, int n,
                             int delay) {
    std::vector<std::string> all = {FOODSTALL_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv = process::Pointers(all);
    std::vector<std::string> envStrings = process::HeadlessEnvironment(env);
    std::vector<char*> envp = process::Pointers(envStrings);
    int fds[2];
    Outcome out;
    if (pipe(fds) != 0) return out;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return out;
    }
    FILE* in = fdopen(fds[0], "r");
    char line[4096];
    int seen = 0;
    while (fgets(line, sizeof line, in)) {
        out.output += line;
        if (std::string(line).find("enter GameSettlementState") != std::string::npos && ++seen == n) {
            usleep(static_cast<useconds_t>(delay) * 1000);
            kill(pid, SIGKILL);
            break;
        }
    }
    fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    out.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    out.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

struct Part {
    const char* name;
    // The folder it starts from: file name to text.
    std::map<std::string, std::string> start;
    int days;
    std::vector<std::string> env;
};

// Level 2's last day with a rent of 5000.
const char* kLastDayOutOfReach =
    R"({"playerGold": 20, "totalRounds": 7, "currentRound": 3, "remainingRounds": 1, "targetGold": 5000,
        "currentLevel": 2, "isFirstLoadLevel": false, "isFirstPlayStartAnime": false,
        "isFirstPlayHowToPlayAnime": false, "isFirstPlayShopAnime": false})";

const Part kParts[] = {
    {"NewGameThroughThePaidRent", {}, 4, {}},
    {"MissedRentAndTheAdvert", {{"gameData_v5.json", kLastDayOutOfReach}}, 2, {}},
    {"MissedRentAndTheStallClosed", {{"gameData_v5.json", kLastDayOutOfReach}}, 2,
     {"FOODSTALL_AD_APP_KEY=not-a-key"}},
};

class SaveCrashWalkTest : public ::testing::TestWithParam<std::tuple<int, int>> {
  protected:
    const Part& part() const { return kParts[std::get<0>(GetParam())]; }
    int shard() const { return std::get<1>(GetParam()); }

    void StartFolder(const fs::path& dir) const {
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (auto& [name, text] : part().start) std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::vector<std::string> PlayArgs(const fs::path& dir) const {
        return {"--headless", "--autoplay", "--days", std::to_string(part().days), "--seed", "1", "--data-dir",
                dir.string()};
    }
    std::vector<std::string> Env(const std::string& crashAt) const {
        std::vector<std::string> env = part().env;
        env.push_back("FOODSTALL_CRASH_AT_SAVE=" + crashAt);
        env.push_back("FOODSTALL_SAVE_NO_FSYNC=1");
        return env;
    }

    // The saves after each step of an uninterrupted game: states[0] is the start.
    std::vector<Saves> Reference() {
        const fs::path dir = work.path() / "reference", trace = work.path() / "trace";
        StartFolder(dir);
        fs::create_directories(trace);
        std::vector<std::string> env = Env("0");
        env.push_back("FOODSTALL_SAVE_TRACE=" + trace.string());
        Outcome run = Foodstall(PlayArgs(dir), env, work.path() / "reference.log");
        EXPECT_EQ(run.exitStatus, 0) << run.output;
        std::vector<Saves> states{ReadSaves(dir)};
        states[0].clear();
        for (auto& [name, text] : part().start) states[0][name] = ParseSave(text);
        for (int step = 1; fs::exists(trace / std::to_string(step)); ++step) {
            Saves next = states.back();
            std::istringstream in(ReadBytes(trace / std::to_string(step)));
            std::string name, size;
            while (std::getline(in, name) && std::getline(in, size)) {
                std::string bytes(std::stoul(size), '\0');
                in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                in.ignore(1);
                next[name] = ParseSave(bytes);
            }
            states.push_back(next);
        }
        EXPECT_EQ(states.back(), ReadSaves(dir));
        return states;
    }

    // The game started again on the folder the crash left: it opens, rolls an unfinished
    // settlement back and saves; what it then holds must follow from the saves it found.
    void ExpectRestartFrom(const Saves& found, const fs::path& dir) {
        Outcome run = Foodstall({"--headless", "--frames", "40", "--data-dir", dir.string()}, part().env,
                                work.path() / "restart.log");
        ASSERT_EQ(run.exitStatus, 0) << run.output;
        ASSERT_TRUE(run.output.find("[PlayerModel] 加载玩家数据") != std::string::npos ||
                    run.output.find("[PlayerModel] 创建新玩家数据") != std::string::npos)
            << run.output;
        Saves now = ReadSaves(dir);
        ASSERT_TRUE(now.count("gameData_v5.json"));
        const Json& game = now["gameData_v5.json"];
        EXPECT_FALSE(game["isInSettlement"].get<bool>());
        // Out of the settlement a level always has a day to play: no second level end.
        EXPECT_GT(game["remainingRounds"].get<int>(), 0) << game.dump();
        auto was = found.find("gameData_v5.json");
        if (was == found.end()) return;  // a new game
        const Json& before = was->second;
        bool rolledBack = before.value("isInSettlement", false);
        EXPECT_EQ(game["playerGold"], rolledBack ? before["goldBeforeSettlement"] : before["playerGold"]);
        EXPECT_EQ(game["currentLevel"], before["currentLevel"]);
        if (!before.value("isFirstLoadLevel", true)) {
            EXPECT_EQ(game["remainingRounds"],
                      rolledBack ? before["remainingRoundsBeforeSettlement"] : before["remainingRounds"]);
            EXPECT_EQ(game["currentRound"], rolledBack ? before["currentRoundBeforeSettlement"] : before["currentRound"]);
            EXPECT_EQ(game["totalRounds"], rolledBack ? before["totalRoundsBeforeSettlement"] : before["totalRounds"]);
        }
        auto foods = found.find("foodInstanceData_v5.json");
        if (foods != found.end()) {
            EXPECT_EQ(now["foodInstanceData_v5.json"], foods->second);
        }
    }

    TempDir work;
};

TEST_P(SaveCrashWalkTest, EveryFileIsWholeAndTheGameResumesBeforeOrAfterTheInterruptedStep) {
    const std::vector<Saves> states = Reference();
    const int steps = static_cast<int>(states.size()) - 1;
    ASSERT_GT(steps, 5);
    const fs::path dir = work.path() / "game";
    for (int n = 1 + shard(); n <= steps; n += kShards) {
        for (bool after : {false, true}) {
            SCOPED_TRACE("killed " + std::string(after ? "after" : "before") + " the rename of save " +
                         std::to_string(n) + " of " + std::to_string(steps));
            StartFolder(dir);
            Outcome run = Foodstall(PlayArgs(dir), Env(std::to_string(n) + (after ? ":after" : "")),
                                    work.path() / "crash.log");
            ASSERT_TRUE(run.killed) << run.output;
            for (auto& entry : fs::directory_iterator(dir)) {
                const std::string name = entry.path().filename().string();
                if (name.size() > 5 && name.substr(name.size() - 5) == ".json") {
                    EXPECT_NO_THROW(ParseSave(ReadBytes(entry.path()))) << name;
                }
            }
            // What the game finds once it has opened the folder.
            SaveFolder(dir).Recover();
            const Saves found = ReadSaves(dir);
            EXPECT_EQ(found, states[static_cast<std::size_t>(after ? n : n - 1)]);
            // Before a step the folder holds what the previous step left, which was checked there.
            if (after || n == 1) ExpectRestartFrom(found, dir);
        }
    }
}

// The real game, its writer on a thread of its own and every save flushed to the disk, killed at
// moments of its settlements: whatever the writer had done by then, the folder holds the saves
// of one of the steps of the same game played to the end, and the game resumes on them.
using SaveKillTest = SaveCrashWalkTest;

TEST_P(SaveKillTest, KilledDuringASettlementTheFolderHoldsTheSavesOfOneStep) {
    const std::vector<Saves> states = Reference();
    const fs::path dir = work.path() / "game";
    // Which settlement of the part, and how long into it (ms).
    const std::pair<int, int> kills[] = {{1, 0}, {1, 15}, {1, 40}, {2, 5}, {2, 60}, {3, 25}, {3, 90}, {4, 10}};
    int settlements = part().days;
    for (auto [settlement, delay] : kills) {
        if (settlement > settlements) continue;
        SCOPED_TRACE("killed " + std::to_string(delay) + " ms into settlement " + std::to_string(settlement));
        StartFolder(dir);
        Outcome run = KillDuringSettlement(PlayArgs(dir), part().env, settlement, delay);
        // The last settlement of a part may end the run before the moment comes.
        ASSERT_TRUE(run.killed || run.exitStatus == 0) << run.output;
        SaveFolder(dir).Recover();
        const Saves found = ReadSaves(dir);
        EXPECT_NE(std::find(states.begin(), states.end(), found), states.end()) << "a mix of steps";
        ExpectRestartFrom(found, dir);
    }
}

std::string WalkName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
    return std::string(kParts[std::get<0>(info.param)].name) + "_" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(ThreeParts, SaveCrashWalkTest,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kParts))),
                                            ::testing::Range(0, kShards)),
                         WalkName);
INSTANTIATE_TEST_SUITE_P(ThreeParts, SaveKillTest,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kParts))),
                                            ::testing::Values(0)),
                         WalkName);

}  // namespace
