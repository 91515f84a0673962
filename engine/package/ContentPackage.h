#pragma once
// One package of content: the manifest in use, its bundles (built into the application or
// downloaded into the cache) and the operations that bring it up to date. Built-in files live in
// <built-in root>/packages/<name>/, downloads in <cache root>/<name>/ (manifests, the remembered
// version, the refused versions) and <cache root>/<name>/bundles/.
//
// In host mode a new version is taken only as the publisher signed it: the version file and the
// manifest must carry valid signatures of a key of the update settings, name the same version and
// sequence number, and the number must be above the one of the content in use. A manifest is
// cached only once it passed all that. The new manifest is put in use for the download, but
// becomes the one remembered for the next start only when its content has been checked
// (CommitUpdate); content that fails the check is refused and the previous manifest comes back.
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
#include "engine/package/PackageRelease.h"
#include "engine/package/PackageServices.h"
#include "engine/package/UpdateSettings.h"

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
    // are at hand and it is newer than the built-in one, else the built-in one, else none yet
    // (everything comes from the server).
    std::shared_ptr<PackageOperation> InitializeAsync(PackageSetup setup);
    // The version of the manifest in use ("" when there is none).
    std::string GetPackageVersion() const;
    // The newest version on the server (offline: the built-in one). A time stamp in the request
    // keeps caches on the way from answering.
    std::shared_ptr<VersionRequest> RequestPackageVersionAsync(bool appendTimeTicks = true,
                                                               int timeoutSeconds = 60);
    // Puts that version's manifest in use (from the cache or the server), checked as above; a
    // version refused before leaves the manifest in use as it is. On failure the old manifest
    // stays; Failure() tells a refused signature (Verify) from the network or a full disk.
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

    // A new version's manifest is in use but not yet kept for the next start.
    bool HasPendingUpdate() const { return pending_; }
    // Checks the pending version's content (Packages::CheckContent); sound, it is remembered for
    // the next start. Otherwise it is refused (RejectUpdate) and false returned, with the faults.
    bool CommitUpdate(std::vector<std::string>& faults);
    // Goes back to the manifest in use before the pending version and records that version as
    // refused, so that it is not taken again (a corrected publication has a new number).
    void RejectUpdate(const std::string& reason);
    bool IsRefused(const std::string& version, uint64_t sequence) const;

    // Assets of the manifest in use.
    bool HasAsset(AssetKind kind, const std::string& name) const;
    std::optional<std::vector<uint8_t>> ReadAsset(AssetKind kind, const std::string& name);
    std::vector<std::string> AssetNames(AssetKind kind) const;
    const PackageManifest* activeManifest() const { return active_ ? &*active_ : nullptr; }
    // Whether every bundle of the manifest in use opens (faults name those that do not).
    bool OpenAllBundles(std::vector<std::string>& faults);

    // The update settings of the content in use.
    const UpdateSettings& settings() const { return settings_; }

    std::filesystem::path BuiltinFolder() const;
    std::filesystem::path CacheFolder() const;
    std::filesystem::path CacheBundleFolder() const { return CacheFolder() / "bundles"; }

  private:
    struct Release {
        std::string text, signature;
        PackageRelease release;
    };

    void Activate(std::optional<PackageManifest> manifest);
    void LoadSettings();
    std::optional<PackageManifest> ReadManifestFile(const std::filesystem::path& file,
                                                    const std::string& version, std::string& error) const;
    std::optional<PackageManifest> ReadBuiltin(std::string& error) const;
    bool Validate(const PackageManifest& m, const Release& release, std::string& error) const;
    bool VerifySignature(const std::string& data, const std::string& signature, std::string& error) const;
    bool IsCachedIntact(const BundleRecord& r) const;
    const AssetBundle* Bundle(std::size_t index);
    std::unique_ptr<AssetBundle> OpenBundle(const BundleRecord& r, const std::filesystem::path& path,
                                            std::string& error);
    std::filesystem::path RefusedFile() const;

    std::string name_;
    PackageSetup setup_;
    bool initialized_ = false;
    std::optional<PackageManifest> active_;
    std::map<std::pair<AssetKind, std::string>, std::size_t> index_;  // asset -> bundle
    std::map<std::size_t, std::unique_ptr<AssetBundle>> bundles_;     // null: cannot be loaded
    UpdateSettings settings_;
    // The server's version file, as the last version request got it.
    std::optional<Release> serverRelease_;
    // A version in use whose content is not checked yet, and what was in use before it.
    bool pending_ = false;
    std::optional<Release> pendingRelease_;
    std::optional<PackageManifest> previous_;
};
