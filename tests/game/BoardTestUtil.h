#pragma once
// The game's architecture over small fixture tables (tests/data/board, copied so that a test can
// change a table before the start), saves in a fresh directory, and board pieces made in code:
// a whole board runs headless, without a window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "GameTestUtil.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SaveFolder.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/board/FoodImpactSystem.h"
#include "game/board/FoodInstance.h"
#include "game/board/FoodItemDrag.h"
#include "game/board/FoodItemSystem.h"
#include "game/board/FoodMergeSystem.h"
#include "game/core/CSVDataManager.h"
#include "game/core/GameArchitecture.h"
#include "game/core/GameComponents.h"
#include "game/core/GameStateHooks.h"
#include "game/core/JsonSaveManager.h"
#include "game/core/PlayerModel.h"
#include "services/PoolManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

class BoardTest : public ::testing::Test {
  protected:
    BoardTest() : data_(saves_.path()) {
        namespace fs = std::filesystem;
        fs::copy(fs::path(FOODSTALL_TEST_DATA) / "board", assetsDir_.path(), fs::copy_options::recursive);
        fs::copy_file(fs::path(FOODSTALL_ASSETS_DIR) / "templates" / "Timer.json",
                      assetsDir_.path() / "templates" / "Timer.json");
        RegisterGameComponents();
        GameStateHooks::Reset();
        FoodItemDrag::CanDrag = false;
    }
    ~BoardTest() override {
        Stop();
        PoolManager::Instance().Clear();
        GameStateHooks::Reset();
        SaveFolder::SetHooks({});
    }

    // Replaces a fixture table (or any asset file) before Start.
    void WriteAsset(const std::string& relativePath, const std::string& text) {
        std::ofstream(assetsDir_.path() / relativePath, std::ios::binary | std::ios::trunc) << text;
    }
    void WriteSave(const std::string& fileName, const std::string& json) {
        std::ofstream(saves_.path() / fileName, std::ios::binary | std::ios::trunc) << json;
    }
    bool SaveExists(const std::string& fileName) const {
        JsonSaveManager::Flush();
        return std::filesystem::exists(saves_.path() / fileName);
    }
    // What is on the disk once every save made so far is written.
    std::string ReadSaveText(const std::string& fileName) const {
        JsonSaveManager::Flush();
        std::ifstream in(saves_.path() / fileName, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    nlohmann::json ReadSave(const std::string& fileName) const {
        std::string text = ReadSaveText(fileName);
        if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
        return nlohmann::json::parse(text);
    }

    // Loads the tables as the start-up does and makes the architecture (its systems initialise).
    void Start() {
        LoadTables();
        started_ = true;
        GameArch();
    }
    // Only the tables, without the architecture.
    void LoadTables() {
        assets_ = std::make_unique<ScopedAssets>(assetsDir_.path());
        GameObject::Create("CSV")->AddComponent<CSVDataManager>();
    }
    void Stop() {
        if (started_) GameArch()->Deinit();
        started_ = false;
        assets_.reset();
    }
    // A second start of the game on the same saves.
    void Restart() {
        Stop();
        Start();
    }

    FoodItemSystem& Items() const { return *GameArch()->GetSystem<FoodItemSystem>(); }
    FoodImpactSystem& Impacts() const { return *GameArch()->GetSystem<FoodImpactSystem>(); }
    FoodMergeSystem& Merges() const { return *GameArch()->GetSystem<FoodMergeSystem>(); }
    PlayerModel& Player() const { return *GameArch()->GetModel<PlayerModel>(); }
    FsmManager& Fsm() const { return *Items().fsmManager; }

    // A food item as the template makes it: canvas group, tag "Item" and the three timer texts.
    FoodItemDrag* MakePiece(bool withTexts = true) {
        GameObject* go = GameObject::Create("foodItem");
        go->SetTag("Item");
        go->AddComponent<CanvasGroup>();
        if (withTexts)
            for (const char* name : {"DelayTimerText", "SelfDestroyTimerText", "SelfMadeTimerText"})
                GameObject::Create(name, go)->AddComponent<Text>();
        return go->AddComponent<FoodItemDrag>();
    }
    // Puts a piece showing the food on a plate and enters it in the day's maps.
    FoodItemDrag* Place(int plate, const FoodInstance& food) {
        FoodItemDrag* piece = MakePiece();
        Vector2 pos = Items().GetGridPos(plate);
        piece->transform().SetLocalPosition(Vector3{pos.x, pos.y, 0});
        piece->InitFromInstance(pos, food, plate);
        Items().CurrentRoundFood[plate] = food.instanceId;
        Items().FoodItemDrags[plate] = piece;
        return piece;
    }
    FoodItemDrag* PlaceInstance(int plate, int instanceId) {
        return Place(plate, *Items().GetFoodInstance(instanceId));
    }

    LogCapture log;

  private:
    TempDir saves_;
    ScopedDataDirectory data_;
    TempDir assetsDir_;
    std::unique_ptr<ScopedAssets> assets_;
    bool started_ = false;

  protected:
    Engine engine;
};
