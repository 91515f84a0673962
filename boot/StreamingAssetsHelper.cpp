/*
 * Answers whether a bundle file is among those listed as shipped. The first FileExists call runs
 * Init, which reads the list, has it parsed and sorts the entries into a map by package and then
 * by file name. The state is static and shared by all callers. When the list is missing or damaged
 * the map stays empty and every query answers false.
 */
#include "boot/StreamingAssetsHelper.h"

#include <nlohmann/json.hpp>

#include "boot/BundleServices.h"
#include "engine/assets/AssetProvider.h"
#include "engine/core/Log.h"
#include "engine/package/Packages.h"

// Parsing is set not to throw; bad JSON comes back as a discarded value. One faulty entry rejects
// the whole list, so a caller never works with part of it.
std::optional<BuildinFileManifest> BuildinFileManifest::Parse(const std::string& json) {
    auto j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("BuildinFiles") || !j["BuildinFiles"].is_array())
        return std::nullopt;
    BuildinFileManifest m;
    for (auto& e : j["BuildinFiles"]) {
        if (!e.is_object()) return std::nullopt;
        Element el;
        // Pairs each JSON key with the member it fills, so all three fields pass the same check.
        for (auto [key, field] :
             {std::pair{"PackageName", &el.PackageName}, std::pair{"FileName", &el.FileName},
              std::pair{"FileCRC32", &el.FileCRC32}}) {
            auto it = e.find(key);
            if (it == e.end() || !it->is_string()) return std::nullopt;
            *field = it->get<std::string>();
        }
        m.BuildinFiles.push_back(std::move(el));
    }
    return m;
}

std::unordered_map<std::string, StreamingAssetsHelper::PackageQuery>& StreamingAssetsHelper::_packages() {
    static std::unordered_map<std::string, PackageQuery> packages(10);
    return packages;
}

void StreamingAssetsHelper::Init() {
    if (_isInit) return;
    // Set before reading, so a missing or damaged list is not read again at each query; only Reset
    // allows another try.
    _isInit = true;
    // The built-in resources, not the packages: the list says what the application itself ships.
    FolderAssetProvider resources(Packages::BuiltinRoot() / "resources");
    auto bytes = resources.Read(AssetKind::Text, "BuildinFileManifest");
    if (!bytes) return;
    auto manifest = BuildinFileManifest::Parse(std::string(bytes->begin(), bytes->end()));
    if (!manifest) {
        Log::Warning("[StreamingAssetsHelper] BuildinFileManifest is damaged; every file is downloaded");
        return;
    }
    for (auto& e : manifest->BuildinFiles) {
        auto& query = _packages()[e.PackageName];
        if (query.Elements.empty()) query.Elements.reserve(1000);
        // emplace keeps the first entry when a file name is listed twice in a package.
        query.Elements.emplace(e.FileName, e);
    }
}

bool StreamingAssetsHelper::FileExists(const std::string& packageName, const std::string& fileName,
                                       const std::string& fileCRC) {
    if (!_isInit) Init();
    auto p = _packages().find(packageName);
    if (p == _packages().end()) return false;
    auto f = p->second.Elements.find(fileName);
    if (f == p->second.Elements.end()) return false;
    // With the CRC comparison switched off, a matching name is enough.
    if (!GameQueryServices::CompareFileCRC) return true;
    // Compared as text, so "0A1B" and "0a1b" count as different.
    return f->second.FileCRC32 == fileCRC;
}

void StreamingAssetsHelper::Reset() {
    _isInit = false;
    _packages().clear();
}
