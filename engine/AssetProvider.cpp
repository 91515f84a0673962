/*
 * Finds asset files by kind and name, and holds the one provider the process uses. The first
 * lookup in a FolderAssetProvider indexes its whole folder into a sorted list per kind; PathOf
 * searches that list, and Read and Exists build on PathOf. Files added after that first lookup are
 * not found. Assets::Provider creates a folder provider on DefaultRoot when none has been set.
 */
#include "engine/AssetProvider.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// The enum value is the index into files_, so a new kind also needs a larger array there.
int KindIndex(AssetKind k) { return static_cast<int>(k); }

// Both tables and text map to Text, so their files share one set of names.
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

std::unique_ptr<IAssetProvider>& slot() {
    static std::unique_ptr<IAssetProvider> p;
    return p;
}

}  // namespace

FolderAssetProvider::FolderAssetProvider(fs::path root) : root_(std::move(root)) {}

void FolderAssetProvider::Index() {
    if (indexed_) return;
    indexed_ = true;
    std::error_code ec;
    // Passing ec makes a root that cannot be opened an empty loop instead of an exception.
    for (auto& top : fs::directory_iterator(root_, ec)) {
        AssetKind kind = AssetKind::Text;
        if (!top.is_directory() || !KindOfFolder(top.path().filename().string(), kind)) continue;
        for (auto it = fs::recursive_directory_iterator(top.path(), ec); it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (ec) break;
            if (!it->is_regular_file()) continue;
            const fs::path& p = it->path();
            // Sidecar files (sprite borders and the like) are not assets of their own.
            if (p.extension() == ".meta") continue;
            // Only the last extension is cut: "shop.items.json" is found as "shop.items". The
            // subfolder is not part of the name.
            files_[KindIndex(kind)].emplace_back(p.stem().string(), p);
        }
    }
    // PathOf's binary search depends on this order. Names should be unique within a kind, because
    // the sort does not fix which of two equal ones comes first.
    for (auto& list : files_)
        std::sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.first < b.first; });
}

fs::path FolderAssetProvider::PathOf(AssetKind kind, const std::string& name) {
    Index();
    auto& list = files_[KindIndex(kind)];
    auto it = std::lower_bound(list.begin(), list.end(), name, [](auto& e, const std::string& n) { return e.first < n; });
    // lower_bound stops at the first name not less than the one sought: "b" among "a" and "c"
    // lands on "c", so equality must still be checked.
    if (it == list.end() || it->first != name) return {};
    return it->second;
}

std::optional<std::vector<uint8_t>> FolderAssetProvider::Read(AssetKind kind, const std::string& name) {
    fs::path p = PathOf(kind, name);
    if (p.empty()) return std::nullopt;
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FolderAssetProvider::Exists(AssetKind kind, const std::string& name) { return !PathOf(kind, name).empty(); }

std::vector<std::string> FolderAssetProvider::Names(AssetKind kind) {
    Index();
    std::vector<std::string> out;
    for (auto& [n, p] : files_[KindIndex(kind)]) out.push_back(n);
    return out;
}

namespace Assets {

fs::path DefaultRoot() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("FOODSTALL_ASSETS"); env && *env) return env;
    char buf[4096];
    // readlink writes no terminating zero, so one byte is kept free for it.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n > 0) {
        buf[n] = 0;
        fs::path beside = fs::path(buf).parent_path() / "assets";
        if (fs::is_directory(beside)) return beside;
    }
    return FOODSTALL_ASSETS_DIR;
}

IAssetProvider& Provider() {
    auto& p = slot();
    if (!p) p = std::make_unique<FolderAssetProvider>(DefaultRoot());
    return *p;
}

// The former provider is destroyed, so references obtained from Provider before this call must not
// be used again. After passing null, the next Provider call creates the default one.
void SetProvider(std::unique_ptr<IAssetProvider> provider) { slot() = std::move(provider); }

std::optional<std::string> LoadText(const std::string& name) {
    auto bytes = Provider().Read(AssetKind::Text, name);
    if (!bytes) return std::nullopt;
    std::string s(bytes->begin(), bytes->end());
    // The casts matter where char is signed: the byte 0xEF would otherwise compare as -17 and
    // never match.
    if (s.size() >= 3 && static_cast<unsigned char>(s[0]) == 0xEF && static_cast<unsigned char>(s[1]) == 0xBB &&
        static_cast<unsigned char>(s[2]) == 0xBF)
        s.erase(0, 3);
    return s;
}

}  // namespace Assets
