#pragma once
// The manifest of one version of a package: its bundle files with their sizes and hashes and the
// asset files each holds. Stored as "<package>_<version>.json" beside the version file
// "<package>.version", which holds the newest version's name.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct BundleRecord {
    std::string fileName;             // a plain file name (PackageFiles::IsSafeFileName)
    uint64_t size = 0;                // bytes of the stored (scrambled) file
    std::string sha256;               // of the stored file
    std::string crc32;                // of the stored file, as the built-in file list writes it
    std::vector<std::string> assets;  // paths relative to the content root
};

struct PackageManifest {
    std::string packageName;
    std::string version;
    uint64_t sequence = 0;  // the release's number (PackageRelease), 0 when unnumbered
    std::vector<BundleRecord> bundles;

    // Null, with the reason in error, for anything malformed: bad JSON, a missing member, a file
    // name or asset path that could leave its folder, a hash that is no hash, a name twice.
    static std::optional<PackageManifest> Parse(const std::string& json, std::string& error);
    std::string ToJson() const;
    const BundleRecord* Find(const std::string& fileName) const;
    uint64_t TotalSize() const;

    static std::string VersionFileName(const std::string& packageName) { return packageName + ".version"; }
    static std::string FileName(const std::string& packageName, const std::string& version) {
        return packageName + "_" + version + ".json";
    }
    // A version name: 1 to 64 of letters, digits, '.', '_' and '-'.
    static bool IsValidVersion(const std::string& version);
};
