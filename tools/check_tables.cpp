// Loads the four data tables as the game does and reports every reference that resolves to
// nothing. Usage: check_tables [assets folder]. Exit status 0: the tables fit; 1: faults found.
#include <cstdio>
#include <memory>

#include "engine/assets/AssetProvider.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/board/TableCheck.h"
#include "game/core/CSVDataManager.h"

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: check_tables [assets folder]\n");
        return 2;
    }
    if (argc == 2) Assets::SetProvider(std::make_unique<FolderAssetProvider>(argv[1]));
    Engine engine;
    GameObject::Create("CSV")->AddComponent<CSVDataManager>();
    auto faults = TableCheck::CheckLoadedTables();
    for (auto& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
    if (!faults.empty()) {
        std::fprintf(stderr, "%zu fault(s)\n", faults.size());
        return 1;
    }
    std::printf("tables ok\n");
    return 0;
}
