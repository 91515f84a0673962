#pragma once
// Where asset files come from. The game asks for assets by kind and name; today a folder
// provider reads them from assets/, and the content package manager replaces it behind the
// same interface with bundles.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class AssetKind { Text, Template, Scene, Sprite, Audio, Font };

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
    std::vector<std::pair<std::string, std::filesystem::path>> files_[6];
};

namespace Assets {

// The built-in content folder: $FOODSTALL_ASSETS, else assets/ next to the executable, else the
// source tree's assets/.
std::filesystem::path DefaultRoot();
IAssetProvider& Provider();
void SetProvider(std::unique_ptr<IAssetProvider> provider);

// A text asset (UTF-8; a byte-order mark is dropped), or nothing.
std::optional<std::string> LoadText(const std::string& name);

}  // namespace Assets
