/*
 * Keeps one process-wide registry of content packages and routes asset loads by name to whichever
 * package is the default. SetDefaultPackage puts a PackageAssetProvider in place if none is there;
 * that provider asks DefaultPackage on each call, so a later switch only changes a pointer and
 * refreshes what is loaded. CheckContent uses the same switch to try a candidate package through
 * the ordinary load paths, and switches back if it finds a fault.
 */
#include "engine/package/Packages.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/assets/SceneAsset.h"
#include "engine/assets/Template.h"
#include "engine/core/ContentDirectory.h"
#include "engine/core/Engine.h"
#include "engine/core/Platform.h"

namespace fs = std::filesystem;

namespace {

struct State {
    bool initialized = false;
    std::map<std::string, std::unique_ptr<ContentPackage>> packages;
    // Not owned: usually points into packages, so it has to be reset before the package it names
    // is freed.
    ContentPackage* defaultPackage = nullptr;
    // Destroy leaves the checks and the roots alone, so they still apply after the next
    // Initialize.
    std::vector<Packages::ContentCheck> checks;
    fs::path builtinRoot;
    fs::path foundRoot;  // the lookup's answer while builtinRoot is not set
    fs::path cacheRoot;
};

State& state() {
    static State s;
    return s;
}

// Loads a bundle on the next update.
class DeferredBundleLoad : public BundleLoadRequest {
  public:
    // The decryption is held by reference and must outlive the request; the file info is a copy,
    // so the caller's may go at once.
    DeferredBundleLoad(IBundleDecryption& d, BundleFileInfo info) : decryption_(d), info_(std::move(info)) {}

  protected:
    void OnUpdate() override {
        std::string error;
        // The whole load happens within this one update. The stream lands in the request's own
        // member, so it stays open as long as the request keeps it.
        bundle = decryption_.LoadBundle(info_, stream, error);
        if (bundle)
            Succeed();
        else
            Fail(error);
    }

  private:
    IBundleDecryption& decryption_;
    BundleFileInfo info_;
};

}  // namespace

std::shared_ptr<BundleLoadRequest> IBundleDecryption::LoadBundleAsync(const BundleFileInfo& info) {
    auto op = std::make_shared<DeferredBundleLoad>(*this, info);
    OperationRunner::Start(op);
    return op;
}

namespace Packages {

void Initialize() {
    state().initialized = true;
}
bool IsInitialized() {
    return state().initialized;
}

// Operations go first, as they may still refer to packages freed below; then the default pointer
// is dropped before the map that may own its target.
void Destroy() {
    OperationRunner::Clear();
    State& s = state();
    s.defaultPackage = nullptr;
    s.packages.clear();
    s.initialized = false;
}

ContentPackage* GetPackage(const std::string& name) {
    auto it = state().packages.find(name);
    return it == state().packages.end() ? nullptr : it->second.get();
}

// A known name gives back the existing package, a new one fills the empty slot that operator[] has
// just made. The map holds pointers, so the returned reference stays valid while other packages
// are added, until Destroy.
ContentPackage& CreatePackage(const std::string& name) {
    auto& slot = state().packages[name];
    if (!slot) slot = std::make_unique<ContentPackage>(name);
    return *slot;
}

void SetDefaultPackage(ContentPackage* package) {
    state().defaultPackage = package;
    // The resources folder is worked out once, when the provider is made; a SetBuiltinRoot after
    // that does not move it.
    if (!dynamic_cast<PackageAssetProvider*>(&Assets::Provider()))
        Assets::SetProvider(std::make_unique<PackageAssetProvider>(
            std::make_unique<FolderAssetProvider>(BuiltinRoot() / "resources")));
    else
        // Pictures and texts loaded before (the update screen's) show the new content's.
        Assets::RefreshChanged();
}

void AddContentCheck(ContentCheck check) {
    state().checks.push_back(std::move(check));
}

std::vector<std::string> CheckContent(ContentPackage& package) {
    std::vector<std::string> faults;
    // Bundles that do not open end the check before the default package is switched here, so there
    // is nothing to restore.
    if (!package.OpenAllBundles(faults)) return faults;
    ContentPackage* before = DefaultPackage();
    // Assets::Load takes no package, so the candidate has to be the default one for the loads and
    // added checks below to read it.
    SetDefaultPackage(&package);
    auto each = [&](AssetKind kind, auto load, const char* what) {
        for (const std::string& name : package.AssetNames(kind)) {
            // A load that throws is noted like one that fails, so one broken asset does not hide
            // the faults of those after it.
            try {
                if (!load(name)) faults.push_back(std::string(what) + " " + name + " cannot be read");
            } catch (const std::exception& e) {
                faults.push_back(std::string(what) + " " + name + " cannot be read: " + e.what());
            }
        }
    };
    each(AssetKind::Template, [](const std::string& n) { return Assets::Load<Template>(n) != nullptr; }, "template");
    each(AssetKind::Scene, [](const std::string& n) { return Assets::Load<SceneAsset>(n) != nullptr; }, "scene");
    each(
        AssetKind::Text,
        [&](const std::string& n) {
            auto bytes = package.ReadAsset(AssetKind::Text, n);
            if (!bytes) return false;
            // JSON texts (settings) must parse; the rest is checked by whoever reads it.
            const PackageManifest* m = package.activeManifest();
            // Asset names carry no extension, so the bundle lists are searched for the path behind
            // the name: "settings/updates.json" has the stem "updates" and is parsed, "notes.txt"
            // is passed over. Parsing runs with exceptions off and marks bad JSON as discarded.
            for (auto& b : m->bundles)
                for (auto& path : b.assets)
                    if (path.size() > 5 && path.substr(path.size() - 5) == ".json" &&
                        fs::path(path).stem() == n)
                        return !nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false).is_discarded();
            return true;
        },
        "text");
    // Added checks run even when assets have already failed, so the caller gets the faults of both
    // together.
    for (auto& check : state().checks) {
        try {
            for (auto& f : check()) faults.push_back(f);
        } catch (const std::exception& e) {
            faults.push_back(std::string("content check failed: ") + e.what());
        }
    }
    // Going back through SetDefaultPackage, not the bare pointer, also refreshes assets that had
    // picked up the rejected content. The earlier default may be null.
    if (!faults.empty()) SetDefaultPackage(before);
    return faults;
}

ContentPackage* DefaultPackage() {
    return state().defaultPackage;
}

void StartOperation(std::shared_ptr<PackageOperation> op) {
    OperationRunner::Start(std::move(op));
}

fs::path BuiltinRoot() {
    State& s = state();
    if (!s.builtinRoot.empty()) return s.builtinRoot;
    // Looked up once: every bundle load asks. Nothing found still names a folder, so loads
    // fail with that path in their log line.
    if (s.foundRoot.empty()) {
        ContentDirectory::Lookup lookup = ContentDirectory::Find();
        if (lookup.found) s.foundRoot = *lookup.found;
        else if (!lookup.tried.empty()) s.foundRoot = lookup.tried.front();
        else s.foundRoot = "content";
    }
    return s.foundRoot;
}

// Forgetting the found folder makes an empty root start a new lookup on the next BuiltinRoot call.
void SetBuiltinRoot(const fs::path& root) {
    state().builtinRoot = root;
    state().foundRoot.clear();
}

fs::path CacheRoot() {
    State& s = state();
    return s.cacheRoot.empty() ? Platform::DataDirectory() / "packages" : s.cacheRoot;
}

void SetCacheRoot(const fs::path& root) {
    state().cacheRoot = root;
}

bool LoadSceneSync(const std::string& name) {
    return Scenes::Load(name);
}

bool LoadSceneAsync(const std::string& name, std::function<void(bool)> done) {
    return Scenes::LoadAsync(name, std::move(done));
}

}  // namespace Packages

PackageAssetProvider::PackageAssetProvider(std::unique_ptr<IAssetProvider> resources)
    : resources_(std::move(resources)) {}

// Once the default package lists the asset, its answer is final: a failed read gives null and does
// not fall back to a resource of the same name.
std::optional<std::vector<uint8_t>> PackageAssetProvider::Read(AssetKind kind, const std::string& name) {
    ContentPackage* p = Packages::DefaultPackage();
    if (p && p->HasAsset(kind, name)) return p->ReadAsset(kind, name);
    return resources_ ? resources_->Read(kind, name) : std::nullopt;
}

bool PackageAssetProvider::Exists(AssetKind kind, const std::string& name) {
    ContentPackage* p = Packages::DefaultPackage();
    return (p && p->HasAsset(kind, name)) || (resources_ && resources_->Exists(kind, name));
}

// The set drops names that both sources hold and returns the rest sorted.
std::vector<std::string> PackageAssetProvider::Names(AssetKind kind) {
    std::set<std::string> all;
    if (ContentPackage* p = Packages::DefaultPackage())
        for (auto& n : p->AssetNames(kind)) all.insert(n);
    if (resources_)
        for (auto& n : resources_->Names(kind)) all.insert(n);
    return {all.begin(), all.end()};
}
