#pragma once
// The content package manager: named packages, the default package that unqualified asset and
// scene loads read (it becomes the source behind Assets::Provider), where the built-in content
// and the download cache live, and loads by name.
//
//   Packages::Initialize();
//   ContentPackage& pkg = Packages::CreatePackage("DefaultPackage");
//   auto init = pkg.InitializeAsync({PackageMode::Offline, decryption});
//   ... wait until init->IsDone() ...
//   Packages::SetDefaultPackage(&pkg);
//   Packages::LoadSceneSync("StartUp");
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetProvider.h"
#include "engine/package/ContentPackage.h"
#include "engine/package/PackageOperation.h"

namespace Packages {

void Initialize();
bool IsInitialized();
// Forgets every package and running operation; the asset provider stays.
void Destroy();

ContentPackage* GetPackage(const std::string& name);
ContentPackage& CreatePackage(const std::string& name);
// Unqualified loads read this package from now on; the asset provider becomes a
// PackageAssetProvider when it is not one yet.
void SetDefaultPackage(ContentPackage* package);
ContentPackage* DefaultPackage();

// Runs an operation of the caller's own (start hook now, update hook each frame).
void StartOperation(std::shared_ptr<PackageOperation> op);

// Checks of a new version's content before it is taken (higher layers add theirs, the game its
// tables); each runs with the package as the default one and returns the faults it finds.
using ContentCheck = std::function<std::vector<std::string>()>;
void AddContentCheck(ContentCheck check);
// Every bundle opens, every template and scene parses, every JSON text parses, and every added
// check passes. A sound package stays the default one (what was loaded before shows its content
// from now on); with faults the default package is what it was.
std::vector<std::string> CheckContent(ContentPackage& package);

// The content shipped with the application, as ContentDirectory finds it (installed beside the
// executable's bin/, or the build tree's content/). It holds packages/ and resources/ (the plain
// files the application needs before any package: its first scene and update screen).
std::filesystem::path BuiltinRoot();
void SetBuiltinRoot(const std::filesystem::path& root);  // empty: back to the default
// Downloaded content: <data directory>/packages unless set.
std::filesystem::path CacheRoot();
void SetCacheRoot(const std::filesystem::path& root);

// Loads by name from the default package (through the asset interface).
template <class T>
const T* LoadAssetSync(const std::string& name) {
    return Assets::Load<T>(name);
}
template <class T>
void LoadAssetAsync(const std::string& name, std::function<void(const T*)> done) {
    Assets::LoadAsync<T>(name, std::move(done));
}
bool LoadSceneSync(const std::string& name);
bool LoadSceneAsync(const std::string& name, std::function<void(bool)> done);

}  // namespace Packages

// The asset source of a running game: the default package first, then the built-in resources.
class PackageAssetProvider : public IAssetProvider {
  public:
    explicit PackageAssetProvider(std::unique_ptr<IAssetProvider> resources);
    std::optional<std::vector<uint8_t>> Read(AssetKind kind, const std::string& name) override;
    bool Exists(AssetKind kind, const std::string& name) override;
    std::vector<std::string> Names(AssetKind kind) override;

  private:
    std::unique_ptr<IAssetProvider> resources_;
};
