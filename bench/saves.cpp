// What a save costs: on the frame (the record turned into text and handed to the writer) and on
// the disk (the writer's step: temporary file, flush, backup link, rename, folder flush), beside
// a bare write + fsync + rename of the same bytes measured in the same run.
//   bench_saves FOLDER [ROUNDS]   FOLDER: a new folder on the disk to measure (removed after)
// Prints the median milliseconds of each, one "name value" line per measurement.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/SaveFolder.h"
#include "engine/core/SaveWriter.h"
#include "game/board/FoodInstanceDic.h"
#include "game/board/FoodItem.h"
#include "game/board/FoodTables.h"
#include "game/core/CSVDataManager.h"
#include "game/core/FileName.h"
#include "game/core/GameData.h"
#include "game/core/JsonSaveManager.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Seconds per call, the median of rounds.
double Measure(int rounds, const std::function<void()>& f) {
    std::vector<double> t;
    for (int i = 0; i < rounds; ++i) {
        auto a = Clock::now();
        f();
        t.push_back(std::chrono::duration<double>(Clock::now() - a).count());
    }
    return Median(t);
}

void BareWrite(const fs::path& path, const std::string& bytes) {
    fs::path tmp = path;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0) {
        std::perror("bare write");
        std::exit(1);
    }
    ::close(fd);
    ::rename(tmp.c_str(), path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_saves FOLDER [ROUNDS]\n");
        return 2;
    }
    const fs::path dir = argv[1];
    const int rounds = argc > 2 ? std::max(5, std::atoi(argv[2])) : 40;
    Log::SetConsoleOutput(false);
    fs::create_directories(dir / "bare");
    fs::create_directories(dir / "game");
    fs::create_directories(dir / "frame");

    // A player some days in, owning a dozen foods of the shipped table.
    Engine engine;
    GameObject::Create("CSV")->AddComponent<CSVDataManager>();
    FoodTables::Templates templates = FoodTables::ReadFoodTemplates();
    FoodInstanceDic foods;
    for (int id : templates.order) {
        if (foods.InstanceDict.size() >= 12) break;
        int instance = foods.TakeNextId();
        foods.InstanceDict[instance] = FoodInstance(templates.byId.at(id), instance);
    }
    GameData game;
    game.playerGold = 174;
    game.currentLevel = 2;
    game.totalRounds = 8;
    game.unlockedGrids = std::vector<int>{6, 7, 8, 11, 12, 13, 16, 17, 18, 2};
    const std::string bom = "\xEF\xBB\xBF";
    const std::string gameBytes = bom + nlohmann::ordered_json(game).dump(2, ' ', false);
    const std::string foodBytes = bom + nlohmann::ordered_json(foods).dump(2, ' ', false);

    // On the disk.
    const double bareOne = Measure(rounds, [&] { BareWrite(dir / "bare" / FileName::GameData, gameBytes); });
    const double bareTwo = Measure(rounds, [&] {
        BareWrite(dir / "bare" / FileName::GameData, gameBytes);
        BareWrite(dir / "bare" / FileName::FoodInstanceData, foodBytes);
    });
    SaveFolder folder(dir / "game");
    const double stepOne = Measure(rounds, [&] { folder.Commit({{FileName::GameData, gameBytes}}); });
    const double stepTwo = Measure(rounds, [&] {
        folder.Commit({{FileName::GameData, gameBytes}, {FileName::FoodInstanceData, foodBytes}});
    });

    // On the frame: the save asked for inside a frame and handed over at its end; the writer
    // thread does the disk work while the next frames run.
    Platform::SetDataDirectory(dir / "frame");
    engine.AddHook(FramePhase::AfterUpdate, [&] { JsonSaveManager::SaveData(game, FileName::GameData); });
    std::vector<double> frames;
    for (int i = 0; i < rounds; ++i) {
        auto a = Clock::now();
        engine.Step(1.0f / 60);
        frames.push_back(std::chrono::duration<double>(Clock::now() - a).count());
        JsonSaveManager::Flush();  // the next frame's save finds the writer idle, as in play
    }
    JsonSaveManager::Shutdown();
    const double frameCost = Median(frames);

    // Milliseconds, one "name value" line each, for bench/figures/saves.
    std::printf("bytes %zu\n", gameBytes.size());
    std::printf("bare_one %.4f\nstep_one %.4f\n", bareOne * 1000, stepOne * 1000);
    std::printf("bare_two %.4f\nstep_two %.4f\n", bareTwo * 1000, stepTwo * 1000);
    std::printf("frame %.4f\n", frameCost * 1000);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
