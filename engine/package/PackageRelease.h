#pragma once
// The version file of a package, "<package>.version": the newest version's name on its first
// line, then the release's sequence number, which grows with every publication (a version whose
// number is not above the one the game holds is a replay):
//
//   v2
//   sequence 7
//
// A published version is signed: "<package>.version.sig" and "<package>_<version>.json.sig" hold
// the publisher's signatures over the exact bytes of the version file and of the manifest.
#include <cstdint>
#include <optional>
#include <string>

struct PackageRelease {
    std::string version;
    uint64_t sequence = 0;

    // Null with the reason for anything but a valid version name and at most one sequence line
    // (further "name value" lines are left for later formats).
    static std::optional<PackageRelease> Parse(const std::string& text, std::string& error);
    std::string ToText() const;

    static std::string SignatureFileName(const std::string& fileName) { return fileName + ".sig"; }
    static constexpr uint64_t kMaxSequence = 1ull << 53;
};
