/*
 * Finds asset files by kind and name, turns their bytes into typed assets and keeps those for
 * later loads. Load asks its cache first, then reads through the current provider, which is a
 * folder provider unless another was set. Every read made through ReadBytes also notes a
 * fingerprint, and RefreshChanged compares these with the provider's present bytes to drop what
 * changed. Sprites are the exception: their loading and refreshing is passed on to Sprites. The
 * provider and the caches are shared by the whole program and are used without locks.
 */
#include "engine/assets/AssetProvider.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>

#include "engine/assets/SceneAsset.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/ContentDirectory.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

// The position of a kind in files_, so kAssetKindCount must grow with the enum.
int KindIndex(AssetKind k) { return static_cast<int>(k); }

// Both tables/ and text/ give Text, so their files share one set of names. For an unknown folder
// out is left as it was.
bool KindOfFolder(const std::string& folder, AssetKind& out) {
    if (folder == "tables" || folder == "text") out = AssetKind::Text;
    else if (folder == "templates") out = AssetKind::Template;
    else if (folder == "scenes") out = AssetKind::Scene;
    else if (folder == "sprites") out = AssetKind::Sprite;
    else if (folder == "audio") out = AssetKind::Audio;
    else if (folder == "fonts") out = AssetKind::Font;
    else return false;
    return true;
}

// Empty until the first Provider() call or after SetProvider(null). Being a local static, it is
// built on first use, whatever the order of other globals.
std::unique_ptr<IAssetProvider>& slot() {
    static std::unique_ptr<IAssetProvider> p;
    return p;
}

// Loaded assets by name; a null entry remembers a missing or broken one.
struct Caches {
    std::map<std::string, std::unique_ptr<TextAsset>> text;
    std::map<std::string, std::unique_ptr<Template>> templates;
    std::map<std::string, std::unique_ptr<SceneAsset>> scenes;
    std::map<std::string, std::unique_ptr<AudioClip>> audio;
    std::set<std::string> templatesLoading;  // to catch a template that contains itself
    // What each loaded asset was read from, to tell when its source changed.
    std::map<std::pair<AssetKind, std::string>, uint64_t> read;
    // Replaced by a newer version of their source; kept so that their holders' pointers stay good.
    std::vector<std::unique_ptr<TextAsset>> oldText;
    std::vector<std::unique_ptr<Template>> oldTemplates;
    std::vector<std::unique_ptr<SceneAsset>> oldScenes;
    std::vector<std::unique_ptr<AudioClip>> oldAudio;
};

Caches& caches() {
    static Caches c;
    return c;
}

// The casts matter where char is signed: there the byte 0xEF would compare as a negative number
// and never match.
std::string StripBom(std::string s) {
    if (s.size() >= 3 && static_cast<unsigned char>(s[0]) == 0xEF && static_cast<unsigned char>(s[1]) == 0xBB &&
        static_cast<unsigned char>(s[2]) == 0xBF)
        s.erase(0, 3);
    return s;
}

// A missing asset is noted too, with fingerprint 0, so that RefreshChanged notices when it turns
// up later.
std::optional<std::vector<uint8_t>> ReadBytes(AssetKind kind, const std::string& name) {
    auto bytes = Assets::Provider().Read(kind, name);
    caches().read[{kind, name}] = Assets::Fingerprint(bytes);
    return bytes;
}

// The mark is dropped after the fingerprint is taken, because RefreshChanged also compares the raw
// bytes.
std::optional<std::string> ReadString(AssetKind kind, const std::string& name) {
    auto bytes = ReadBytes(kind, name);
    if (!bytes) return std::nullopt;
    return StripBom(std::string(bytes->begin(), bytes->end()));
}

}  // namespace

FolderAssetProvider::FolderAssetProvider(fs::path root) : root_(std::move(root)) {}

// Lists the files once, at the first question. Later reads open the listed paths, so a changed
// file is seen but a newly added one is not.
void FolderAssetProvider::Index() {
    if (indexed_) return;
    // Set before the walk: a root that cannot be opened leaves the lists empty and is not tried
    // again.
    indexed_ = true;
    std::error_code ec;
    for (auto& top : fs::directory_iterator(root_, ec)) {
        AssetKind kind = AssetKind::Text;
        if (!top.is_directory() || !KindOfFolder(top.path().filename().string(), kind)) continue;
        for (auto it = fs::recursive_directory_iterator(top.path(), ec); it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (ec) break;
            if (!it->is_regular_file()) continue;
            std::string name;
            // The path must be relative to the root, as its first part decides the kind.
            // ClassifyPath sets kind anew for each accepted file, so a .meta file does not affect
            // the picture after it.
            if (!Assets::ClassifyPath(it->path().lexically_relative(root_).generic_string(), kind, name)) continue;
            files_[KindIndex(kind)].emplace_back(name, it->path());
        }
    }
    // PathOf searches by halving and Names promises sorted names; both rely on this order.
    for (auto& list : files_)
        std::sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.first < b.first; });
}

fs::path FolderAssetProvider::PathOf(AssetKind kind, const std::string& name) {
    Index();
    auto& list = files_[KindIndex(kind)];
    auto it = std::lower_bound(list.begin(), list.end(), name, [](auto& e, const std::string& n) { return e.first < n; });
    // lower_bound gives the first name not less than the wanted one, which may be a different
    // name, hence the second test.
    if (it == list.end() || it->first != name) return {};
    return it->second;
}

std::optional<std::vector<uint8_t>> FolderAssetProvider::Read(AssetKind kind, const std::string& name) {
    fs::path p = PathOf(kind, name);
    if (p.empty()) return std::nullopt;
    return Files::ReadFile(p);
}

bool FolderAssetProvider::Exists(AssetKind kind, const std::string& name) { return !PathOf(kind, name).empty(); }

std::vector<std::string> FolderAssetProvider::Names(AssetKind kind) {
    Index();
    std::vector<std::string> out;
    for (auto& [n, p] : files_[KindIndex(kind)]) out.push_back(n);
    return out;
}

namespace Assets {

bool ClassifyPath(const std::string& relativePath, AssetKind& kind, std::string& name) {
    fs::path p(relativePath);
    auto first = p.begin();
    // At least a folder and a file are needed; a file directly in the root is no asset.
    if (first == p.end() || std::next(first) == p.end()) return false;
    // From here on kind may be written even if the answer is false, so callers may use it only
    // after true.
    if (!KindOfFolder(first->string(), kind)) return false;
    if (p.extension() == ".md") return false;
    if (p.extension() == ".meta") {
        // Slicing data beside a picture, read through the provider like the picture itself.
        if (kind != AssetKind::Sprite) return false;
        kind = AssetKind::SpriteMeta;
    }
    // Subfolders and the extension fall away: "sprites/ui/btn_blue.png" and
    // "sprites/ui/btn_blue.meta" both give "btn_blue" and differ only in kind.
    name = p.stem().string();
    return !name.empty();
}

namespace {
fs::path& defaultRootSlot() {
    static fs::path p;
    return p;
}
}  // namespace

fs::path DefaultRoot() {
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("FOODSTALL_ASSETS"); env && *env) return env;
    if (!defaultRootSlot().empty()) return defaultRootSlot();
    return ContentDirectory::ExecutableDirectory() / "assets";
}

// Provider() reads the root only when it creates the folder provider, so a provider that already
// exists keeps its old root.
void SetDefaultRoot(const fs::path& root) { defaultRootSlot() = root; }

IAssetProvider& Provider() {
    auto& p = slot();
    if (!p) p = std::make_unique<FolderAssetProvider>(DefaultRoot());
    return *p;
}

// The cache is cleared after the exchange, so the next loads come from the new provider. With
// null, the next Provider() call creates a folder provider again.
void SetProvider(std::unique_ptr<IAssetProvider> provider) {
    slot() = std::move(provider);
    ClearCache();
}

// Reads anew on each call and keeps no text, unlike Load<TextAsset>, but its fingerprint is still
// noted.
std::optional<std::string> LoadText(const std::string& name) { return ReadString(AssetKind::Text, name); }

// A missing text is stored as null, so asking again does not go back to the provider.
template <>
const TextAsset* Load<TextAsset>(const std::string& name) {
    auto& cache = caches().text;
    if (auto it = cache.find(name); it != cache.end()) return it->second.get();
    std::unique_ptr<TextAsset> asset;
    if (auto text = ReadString(AssetKind::Text, name)) asset.reset(new TextAsset{name, std::move(*text)});
    return (cache[name] = std::move(asset)).get();
}

// Works like the text loader, with a guard against endless nesting: if parsing "a" loads "b" and
// that loads "a" again, the inner load finds "a" marked and gives null.
template <>
const Template* Load<Template>(const std::string& name) {
    Caches& c = caches();
    if (auto it = c.templates.find(name); it != c.templates.end()) return it->second.get();
    // Nothing is cached here, since the outer load of the same name is still under way and will
    // store the result.
    if (c.templatesLoading.count(name)) {
        Log::Error("templates/{0}.json: the template contains itself", name);
        return nullptr;
    }
    auto text = ReadString(AssetKind::Template, name);
    if (!text) return (c.templates[name] = nullptr).get();
    // Unmarked however the parse ends, or the name would count as "contains itself" for good.
    struct Loading {
        std::set<std::string>& set;
        const std::string& name;
        ~Loading() { set.erase(name); }
    } loading{c.templatesLoading, name};
    c.templatesLoading.insert(name);
    std::unique_ptr<Template> parsed = Template::Parse(name, *text);
    return (c.templates[name] = std::move(parsed)).get();
}

template <>
const SceneAsset* Load<SceneAsset>(const std::string& name) {
    auto& cache = caches().scenes;
    if (auto it = cache.find(name); it != cache.end()) return it->second.get();
    std::unique_ptr<SceneAsset> asset;
    if (auto text = ReadString(AssetKind::Scene, name)) asset = SceneAsset::Parse(name, *text);
    return (cache[name] = std::move(asset)).get();
}

// Not kept in these caches, which is why ClearCache leaves sprites alone.
template <>
const Sprite* Load<Sprite>(const std::string& name) {
    return Sprites::TryLoad(name);
}

// The clip takes over the file's bytes as they are; nothing is decoded here.
template <>
const AudioClip* Load<AudioClip>(const std::string& name) {
    auto& cache = caches().audio;
    if (auto it = cache.find(name); it != cache.end()) return it->second.get();
    std::unique_ptr<AudioClip> clip;
    if (auto bytes = ReadBytes(AssetKind::Audio, name)) clip.reset(new AudioClip{name, std::move(*bytes)});
    return (cache[name] = std::move(clip)).get();
}

// The whole load runs inside the posted call, on the main thread, so a large asset still costs
// time in that frame. The name is copied because the caller's string may be gone by then. Without
// a callback the asset is still loaded into the cache.
template <class T>
void LoadAsync(const std::string& name, std::function<void(const T*)> done) {
    Engine* engine = Engine::Current();
    if (!engine) {
        const T* asset = Load<T>(name);
        if (done) done(asset);
        return;
    }
    engine->Post([name, done = std::move(done)] {
        const T* asset = Load<T>(name);
        if (done) done(asset);
    });
}

// The template's body is only visible in this file, so each asset type needs its line here or
// callers elsewhere fail to link.
template void LoadAsync<TextAsset>(const std::string&, std::function<void(const TextAsset*)>);
template void LoadAsync<Template>(const std::string&, std::function<void(const Template*)>);
template void LoadAsync<SceneAsset>(const std::string&, std::function<void(const SceneAsset*)>);
template void LoadAsync<Sprite>(const std::string&, std::function<void(const Sprite*)>);
template void LoadAsync<AudioClip>(const std::string&, std::function<void(const AudioClip*)>);

void ClearCache() {
    // Move out first: freeing a scene frees templates it holds, which must not find the maps half-cleared.
    Caches old;
    // The fingerprints and the replaced objects go as well, so pointers kept good by
    // RefreshChanged also end here.
    std::swap(old, caches());
}

uint64_t Fingerprint(const std::optional<std::vector<uint8_t>>& bytes) {
    if (!bytes) return 0;
    // FNV-1a; it tells versions of one asset apart, it guards nothing.
    uint64_t h = 1469598103934665603ull ^ bytes->size();
    for (uint8_t b : *bytes) h = (h ^ b) * 1099511628211ull;
    return h | 1;  // never the value of a missing asset
}

namespace {

// Takes a name out of the cache so that its next load reads again. The object moves to the old
// list without changing its address. A remembered null counts as a change too but leaves nothing
// to keep.
template <class T>
int Retire(std::map<std::string, std::unique_ptr<T>>& cache, std::vector<std::unique_ptr<T>>& old,
           const std::string& name) {
    auto it = cache.find(name);
    if (it == cache.end()) return 0;
    if (it->second) old.push_back(std::move(it->second));
    cache.erase(it);
    return 1;
}

}  // namespace

int RefreshChanged() {
    Caches& c = caches();
    int changed = 0;
    // Collected first, because erasing from the map while looping over it would break the loop.
    std::vector<std::pair<AssetKind, std::string>> stale;
    for (auto& [key, print] : c.read)
        if (Fingerprint(Provider().Read(key.first, key.second)) != print) stale.push_back(key);
    for (auto& key : stale) {
        // The next load notes a new fingerprint. A name read only by LoadText has no cache entry,
        // so Retire adds 0 for it.
        c.read.erase(key);
        const std::string& name = key.second;
        switch (key.first) {
            case AssetKind::Text: changed += Retire(c.text, c.oldText, name); break;
            case AssetKind::Template: changed += Retire(c.templates, c.oldTemplates, name); break;
            case AssetKind::Scene: changed += Retire(c.scenes, c.oldScenes, name); break;
            case AssetKind::Audio: changed += Retire(c.audio, c.oldAudio, name); break;
            default: break;
        }
    }
    return changed + Sprites::RefreshChanged();
}

}  // namespace Assets
