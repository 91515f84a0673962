#pragma once
// One package of content: the manifest in use, its bundles (built into the application or
// downloaded into the cache) and the operations that bring it up to date. Built-in files live in
// <built-in root>/packages/<name>/, downloads in <cache root>/<name>/ (manifests, the remembered
// version) and <cache root>/<name>/bundles/.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/AssetProvider.h"
#include "engine/package/AssetBundle.h"
#include "engine/package/PackageDownloader.h"
#include "engine/package/PackageManifest.h"
#include "engine/package/PackageOperation.h"
#include "engine/package/PackageServices.h"

// The answer to a version request.
class VersionRequest : public PackageOperation {
  public:
    const std::string& PackageVersion() const { return version_; }

  protected:
    std::string version_;
};

class ContentPackage {
  public:
    explicit ContentPackage(std::string name);
    ~ContentPackage();
    ContentPackage(const ContentPackage&) = delete;
    ContentPackage& operator=(const ContentPackage&) = delete;

    const std::string& name() const { return name_; }
    bool initialized() const { return initialized_; }
    PackageMode mode() const { return setup_.mode; }

    // Offline: the built-in manifest. Host: the remembered downloaded version when all its files
    // are at hand, else the built-in one, else none yet (everything comes from the server).
    std::shared_ptr<PackageOperation> InitializeAsync(PackageSetup setup);
    // The version of the manifest in use ("" when there is none).
    std::string GetPackageVersion() const;
    // The newest version on the server (offline: the built-in one). A time stamp in the request
    // keeps caches on the way from answering.
    std::shared_ptr<VersionRequest> RequestPackageVersionAsync(bool appendTimeTicks = true,
                                                               int timeoutSeconds = 60);
    // Puts that version's manifest in use (from the cache or the server); with autoSaveVersion
    // the version is remembered for the next start. On failure the old manifest stays.
    std::shared_ptr<PackageOperation> UpdatePackageManifestAsync(const std::string& version,
                                                                 bool autoSaveVersion = true,
                                                                 int timeoutSeconds = 60);
    // A downloader of every file of the manifest in use that is neither cached intact nor built in.
    std::shared_ptr<PackageDownloader> CreateResourceDownloader(int maxConcurrent, int retries,
                                                                int timeoutSeconds);
    // Removes cached files the manifest in use does not name (older bundles and manifests,
    // leftovers of broken downloads).
    std::shared_ptr<PackageOperation> ClearUnusedCacheFilesAsync();
    // Removes the whole cache of this package; the manifest in use stays.
    void ClearAllCacheFiles();

    // Assets of the manifest in use.
    bool HasAsset(AssetKind kind, const std::string& name) const;
    std::optional<std::vector<uint8_t>> ReadAsset(AssetKind kind, const std::string& name);
    std::vector<std::string> AssetNames(AssetKind kind) const;
    const PackageManifest* activeManifest() const { return active_ ? &*active_ : nullptr; }

    std::filesystem::path BuiltinFolder() const;
    std::filesystem::path CacheFolder() const;
    std::filesystem::path CacheBundleFolder() const { return CacheFolder() / "bundles"; }

  private:
    void Activate(PackageManifest manifest);
    std::optional<PackageManifest> ReadManifestFile(const std::filesystem::path& file,
                                                    const std::string& version, std::string& error) const;
    bool IsCachedIntact(const BundleRecord& r) const;
    const AssetBundle* Bundle(std::size_t index);
    std::unique_ptr<AssetBundle> OpenBundle(const BundleRecord& r, const std::filesystem::path& path,
                                            std::string& error);

    std::string name_;
    PackageSetup setup_;
    bool initialized_ = false;
    std::optional<PackageManifest> active_;
    std::map<std::pair<AssetKind, std::string>, std::size_t> index_;  // asset -> bundle
    std::map<std::size_t, std::unique_ptr<AssetBundle>> bundles_;     // null: cannot be loaded
};
