#pragma once
// Where asset files come from. The game asks for assets by kind and name; today a folder
// provider reads them from assets/, and the content package manager replaces it behind the
// same interface with bundles.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// SpriteMeta: the optional slicing file "<name>.meta" beside a sprite.
enum class AssetKind { Text, Template, Scene, Sprite, Audio, Font, SpriteMeta };
inline constexpr int kAssetKindCount = 7;

struct AudioClip;
struct Sprite;
struct TextAsset;
class SceneAsset;
class Template;

class IAssetProvider {
public:
    virtual ~IAssetProvider() = default;
    // The raw bytes of the asset, or nothing when there is no such asset.
    virtual std::optional<std::vector<uint8_t>> Read(AssetKind kind, const std::string& name) = 0;
    virtual bool Exists(AssetKind kind, const std::string& name) = 0;
    // Every asset name of a kind (sorted), for tools and checks.
    virtual std::vector<std::string> Names(AssetKind kind) = 0;
};

// Reads assets from a folder: tables/ and text/ hold text assets, templates/, scenes/, sprites/,
// audio/ and fonts/ the others; the name is the file name without extension, in any subfolder.
// Notes (*.md) are not assets; sprites/**/<name>.meta are the sprites' SpriteMeta assets.
class FolderAssetProvider : public IAssetProvider {
public:
    explicit FolderAssetProvider(std::filesystem::path root);
    std::optional<std::vector<uint8_t>> Read(AssetKind kind, const std::string& name) override;
    bool Exists(AssetKind kind, const std::string& name) override;
    std::vector<std::string> Names(AssetKind kind) override;
    const std::filesystem::path& root() const { return root_; }
    // The file behind a name, or an empty path.
    std::filesystem::path PathOf(AssetKind kind, const std::string& name);

private:
    void Index();
    std::filesystem::path root_;
    bool indexed_ = false;
    std::vector<std::pair<std::string, std::filesystem::path>> files_[kAssetKindCount];
};

namespace Assets {

// The kind and name of an asset file from its path relative to the content root
// ("sprites/ui/btn_blue.png" is the sprite "btn_blue"); false for files that are no asset (notes,
// unknown folders). Folder providers and bundles classify their files alike with it.
bool ClassifyPath(const std::string& relativePath, AssetKind& kind, std::string& name);

// The unpacked asset folder read when no provider is set: $FOODSTALL_ASSETS, else the folder set
// by SetDefaultRoot before the first load (tests and tools set the source tree's), else assets/
// next to the executable.
std::filesystem::path DefaultRoot();
void SetDefaultRoot(const std::filesystem::path& root);
IAssetProvider& Provider();
// Also forgets every loaded text, template, scene and audio clip (ClearCache).
void SetProvider(std::unique_ptr<IAssetProvider> provider);

// A text asset (UTF-8; a byte-order mark is dropped), or nothing.
std::optional<std::string> LoadText(const std::string& name);

// Typed assets by name: TextAsset, Template, SceneAsset, Sprite, AudioClip. Each name is loaded
// once and kept, so loading it again gives the same object (the object pool keys on templates).
// Null when the asset is missing or broken; broken ones log what is wrong.
template <class T>
const T* Load(const std::string& name);
template <>
const TextAsset* Load<TextAsset>(const std::string& name);
template <>
const Template* Load<Template>(const std::string& name);
template <>
const SceneAsset* Load<SceneAsset>(const std::string& name);
template <>
const Sprite* Load<Sprite>(const std::string& name);
template <>
const AudioClip* Load<AudioClip>(const std::string& name);

// The same, completing on a later frame on the main thread (at once when no Engine exists).
template <class T>
void LoadAsync(const std::string& name, std::function<void(const T*)> done);

// Forgets loaded texts, templates, scenes and audio clips; pointers to them dangle afterwards.
// Sprites stay: drawn pictures point at them.
void ClearCache();

// After the provider's content changed (a new default package): every loaded asset whose bytes
// differ now is loaded again at its next load, and sprites are redrawn from their new pictures in
// place (a const Sprite* stays valid and shows the new picture). Assets that did not change stay
// as they are; replaced objects are kept alive. Returns how many assets changed.
int RefreshChanged();
// A short fingerprint of an asset's bytes (nothing: 0), to tell versions apart.
uint64_t Fingerprint(const std::optional<std::vector<uint8_t>>& bytes);

}  // namespace Assets
