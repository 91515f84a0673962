/*
 * Runs arbitrary bytes through the game's readers: tables, saves, templates, package texts,
 * bundles and the built-in file list. Each entry point calls Once() for the process-wide setup,
 * shapes the bytes into what its reader expects, and goes on to use whatever was parsed. Parse
 * results and errors are mostly discarded, since a finding shows itself as a crash, a hang, a
 * sanitizer report or an escaping exception. Entry points run many times in one process, so those
 * that change global state put it back before returning 0.
 */
#include "fuzz/FuzzTargets.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "boot/BootComponents.h"
#include "boot/BundleServices.h"
#include "boot/StreamingAssetsHelper.h"
#include "engine/assets/AssetProvider.h"
#include "engine/assets/SceneAsset.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Saturating.h"
#include "engine/package/PackageManifest.h"
#include "engine/package/PackageRelease.h"
#include "engine/package/Signature.h"
#include "framework/BindableProperty.h"
#include "game/board/FoodImpactSystem.h"
#include "game/board/FoodItemSystem.h"
#include "game/board/FoodTables.h"
#include "game/board/TableCheck.h"
#include "game/core/CSVDataManager.h"
#include "game/core/FileName.h"
#include "game/core/GameArchitecture.h"
#include "game/core/GameComponents.h"
#include "game/core/GlobalDef.h"
#include "game/core/JsonSaveManager.h"
#include "game/core/PlayerModel.h"
#include "services/PoolManager.h"

namespace fs = std::filesystem;

namespace Fuzz {

namespace {

// Up to n parts of the input, split at NUL bytes (the last part takes the rest).
std::vector<std::string> Parts(const uint8_t* data, std::size_t size, std::size_t n) {
    // Starts with one part so that back() is valid from the first byte.
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < size; ++i) {
        // Once n parts exist, further NUL bytes are kept as data in the last one.
        if (data[i] == 0 && parts.size() < n)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    // Pads with empty strings, so callers can index all n parts: "a", NUL, "b" with n = 4 gives
    // "a", "b" and two empty parts.
    parts.resize(n);
    return parts;
}

// The tables as text assets from memory; nothing else.
class TablesProvider : public IAssetProvider {
  public:
    std::map<std::string, std::string> texts;

    std::optional<std::vector<uint8_t>> Read(AssetKind kind, const std::string& name) override {
        auto it = texts.find(name);
        // Any other kind of asset is reported as missing, even when a table has that name.
        if (kind != AssetKind::Text || it == texts.end()) return std::nullopt;
        return std::vector<uint8_t>(it->second.begin(), it->second.end());
    }
    bool Exists(AssetKind kind, const std::string& name) override {
        return kind == AssetKind::Text && texts.count(name) > 0;
    }
    std::vector<std::string> Names(AssetKind kind) override {
        std::vector<std::string> names;
        if (kind == AssetKind::Text)
            for (auto& [name, text] : texts) names.push_back(name);
        return names;
    }
};

// A folder of this process for files the readers need on disk.
const fs::path& ScratchFolder() {
    // Chosen and created once per process. The process id keeps parallel fuzzers out of each
    // other's files, and /dev/shm, where present, usually keeps them in memory.
    static const fs::path dir = [] {
        fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path d = base / ("foodstall-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

void Once() {
    // The initialiser of the static runs on the first call only, which makes the setup happen once
    // however many inputs follow.
    static bool done = [] {
        Log::SetConsoleOutput(false);
        Assets::SetDefaultRoot(FOODSTALL_ASSETS_DIR);
        ComparerAutoRegister::AutoRegister();
        RegisterGameComponents();
        RegisterBootComponents();
        // A fixed time lets an input that depends on the date behave the same when it is replayed.
        Platform::SetClock(std::make_unique<FixedClock>(LocalDateTime{2024, 5, 6, 7, 8, 9}));
        // Saves are written as they are asked for, in this thread.
        JsonSaveManager::SetThreadedWriter(false);
        std::atexit([] {
            JsonSaveManager::Shutdown();
            std::error_code ec;
            fs::remove_all(ScratchFolder(), ec);
        });
        return true;
    }();
    (void)done;
}

// Tries every cell with each parser, whatever its column, as a damaged table may hold any text
// anywhere.
void ExerciseCells(const CSVTable& rows) {
    for (const CSVRow& row : rows)
        for (const auto& [column, cell] : row) {
            CSVDataManager::ParseList(cell);
            CSVDataManager::ParseStringList(cell);
            int lo = 0, hi = 0;
            // lo and hi go on to the random pick only if the parser accepted the cell.
            if (CSVDataManager::ParseRange(cell, lo, hi)) CSVDataManager::GetRandomInRange(lo, hi);
            CSVDataManager::ParseCountRange(cell);
        }
}

}  // namespace

int Tables(const uint8_t* data, std::size_t size) {
    Once();
    // The parts follow the order of kTableNames. An empty part leaves its table out of the
    // provider, so absent tables are covered as well.
    std::vector<std::string> parts = Parts(data, size, 4);
    auto provider = std::make_unique<TablesProvider>();
    for (std::size_t i = 0; i < 4; ++i)
        if (!parts[i].empty()) provider->texts[CSVDataManager::kTableNames[i]] = parts[i];
    Assets::SetProvider(std::move(provider));
    {
        // The inner block ends the engine before the provider its components read from is taken
        // away.
        Engine engine;
        GameObject::Create("CSV")->AddComponent<CSVDataManager>();
        for (auto& [name, rows] : CSVDataManager::CsvData()) ExerciseCells(rows);
        // A cell that is no integer ends a table's reading with TableCellError, the answer the
        // table check turns into its report.
        for (auto read : {+[] { FoodTables::ReadFoodTemplates(); }, +[] { FoodTables::ReadImpactTable(); },
                          +[] { FoodTables::ReadMergeTable(); }}) {
            // One try per reader, so a bad cell in one table does not keep the next from being
            // read. Other exception types pass through. The unary plus above turns the lambdas
            // into plain function pointers, giving the list a single element type.
            try {
                read();
            } catch (const TableCellError&) {
            }
        }
        TableCheck::CheckLoadedTables();
        CSVDataManager::CheckTables();
        for (const std::string& id : CSVDataManager::GetAllIDs(GlobalDef::TASKCSV, GlobalDef::ID))
            CSVDataManager::GetValueByIDAndColumn(GlobalDef::TASKCSV, id, GlobalDef::TASK_NEED_GOLD, GlobalDef::ID);
    }
    // Keeps this input's tables from being seen by the next one.
    Assets::SetProvider(nullptr);
    return 0;
}

int Saves(const uint8_t* data, std::size_t size) {
    Once();
    const fs::path dir = ScratchFolder() / "saves";
    std::error_code ec;
    // An empty part writes no file, so a save left by the previous input would otherwise be loaded
    // with this one.
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const char* files[] = {FileName::GameData, FileName::FoodInstanceData, FileName::FoodImpactData,
                           FileName::FoodMergeData};
    std::vector<std::string> parts = Parts(data, size, 4);
    for (std::size_t i = 0; i < 4; ++i)
        if (!parts[i].empty()) std::ofstream(dir / files[i], std::ios::binary) << parts[i];
    // Set before the architecture is requested below, so that the saves just written are the ones
    // it finds.
    Platform::SetDataDirectory(dir);
    {
        Engine engine;
        GameObject::Create("GameApp")->AddComponent<CSVDataManager>();
        IArchitecture* arch = GameArch();
        PlayerModel* player = arch->GetModel<PlayerModel>();
        FoodItemSystem* items = arch->GetSystem<FoodItemSystem>();
        if (player && items) {
            // What the first day and its end do with the loaded values.
            items->GetBagFoodsByRarity();
            items->GetLevelConfigFromCSV(player->CurrentLevel.Value());
            // The level comes from the input and may already be the largest integer, where a plain
            // + 1 would overflow.
            items->GetLevelConfigFromCSV(Saturating::Add(player->CurrentLevel.Value(), 1));
            player->BeginSettlement();
            // Adds the player's gold to itself, which takes a large loaded amount past the integer
            // range.
            player->AddGold(player->PlayerGold.Value());
            player->NextRound();
            player->EndSettlement();
            player->CanWatchAd();
            items->AddFoodToBag(1);
            items->SaveInstanceDic();
        }
        // Pending saves are written while the architecture and the data directory are still in
        // place.
        JsonSaveManager::Flush();
        arch->Deinit();
    }
    // From here on, state that outlives the engine is reset: pooled objects, the save manager, its
    // notices and the data directory.
    PoolManager::Instance().Clear();
    JsonSaveManager::Shutdown();
    JsonSaveManager::TakeNotices();
    Platform::SetDataDirectory({});
    return 0;
}

int Templates(const uint8_t* data, std::size_t size) {
    Once();
    // The first byte is the selector, so there must be one.
    if (size == 0) return 0;
    // The lowest bit picks the format: odd bytes mean a scene, even ones a template.
    const bool scene = data[0] & 1;
    // A view on the input itself, not a copy: there is no terminating NUL, and a read past the end
    // leaves the caller's buffer, where a sanitizer can notice it.
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    Engine engine;
    if (scene) {
        if (auto s = SceneAsset::Parse("Fuzzed", text)) s->InstantiateObjects();
    } else if (auto t = Template::Parse("Fuzzed", text)) {
        if (GameObject* go = t->Instantiate(nullptr)) GameObject::Destroy(go);
    }
    // Finishes pending destruction while the engine still exists.
    engine.FlushDestroyed();
    return 0;
}

int Manifest(const uint8_t* data, std::size_t size) {
    Once();
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    // The remainder selects the reader: 3 gives a manifest, 4 a release, 5 a signature.
    switch (data[0] % 3) {
        case 0:
            if (auto m = PackageManifest::Parse(text, error)) PackageManifest::IsValidVersion(m->version);
            break;
        case 1:
            // Writing a parsed release back as text covers the output side too.
            if (auto r = PackageRelease::Parse(text, error)) r->ToText();
            break;
        default: {
            // A signature (and a key) as a server might send them, over a fixed text.
            std::size_t cut = text.find('\n');
            std::string key = cut == std::string::npos ? text : text.substr(0, cut);
            std::string signature = cut == std::string::npos ? "" : text.substr(cut + 1);
            Signature::Verify(key, "foodstall", signature, error);
            break;
        }
    }
    return 0;
}

int Bundle(const uint8_t* data, std::size_t size) {
    Once();
    const fs::path file = ScratchFolder() / "fuzzed.bundle";
    {
        // The block closes the stream, so all bytes are in the file before the reader opens it by
        // path.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    FileStreamDecryption reader;
    BundleFileInfo info{"fuzzed.bundle", file, ""};
    // Declared outside the if, so it outlives the bundle, whose entries may be read through it.
    std::unique_ptr<ByteStream> stream;
    std::string error;
    if (auto bundle = reader.LoadBundle(info, stream, error))
        for (const AssetBundle::Entry& e : bundle->entries()) bundle->Read(e.kind, e.name);
    // The same bytes taken as a plain bundle.
    AssetBundle::Parse(std::vector<uint8_t>(data, data + size), error);
    return 0;
}

int BuiltinList(const uint8_t* data, std::size_t size) {
    Once();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto list = BuildinFileManifest::Parse(text))
        for (auto& e : list->BuildinFiles) PackageManifest::IsValidVersion(e.FileName);
    return 0;
}

const std::vector<Target>& Targets() {
    // The names are also the folder names under the corpus and crashes directories and the
    // suffixes of the corpus tests, so a renamed target needs its folders renamed too. A local
    // static is ready even when the tests are registered during static initialisation.
    static const std::vector<Target> targets{
        {"tables", Tables},     {"saves", Saves},   {"templates", Templates},
        {"manifest", Manifest}, {"bundle", Bundle}, {"builtin_list", BuiltinList},
    };
    return targets;
}

}  // namespace Fuzz
