#pragma once
// Packs a content folder into the bundles of one package: one bundle per asset folder (sprites
// per subfolder), each scrambled with the key byte, plus the manifest, the version file and the
// built-in file list. Writes the application's built-in content and/or the folder a static web
// server or CDN serves as it is (<cdn>/CDN/<platform>/<appVersion>/).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/package/PackageManifest.h"

struct PackOptions {
    std::filesystem::path assets;
    std::string packageName = "DefaultPackage";
    std::string version;  // empty: derived from the bundles' hashes, so unchanged content keeps it
    uint8_t key = 0;
    // Writes <builtin>/packages/<package>/ and <builtin>/resources/ (the resources listed below,
    // copied plain, and text/BuildinFileManifest.json).
    std::filesystem::path builtinOut;
    std::filesystem::path cdnOut;
    std::string platform = "PC";
    std::string appVersion;
    // Paths relative to assets that the application needs before any package is set up.
    std::vector<std::string> resources;
    // The publisher's Ed25519 private key (PEM); with it the version file and the manifest get
    // their signatures (".sig" beside them). It stays with the publisher, never in the content.
    std::filesystem::path signKey;
    // The release's sequence number. Unset: the built-in content gets 0, the server's folder one
    // more than the version file already there (1 for a new folder).
    std::optional<uint64_t> sequence;
};

struct PackResult {
    bool ok = false;
    std::string error;
    PackageManifest manifest;
    int bundlesWritten = 0;  // bundles whose file changed
    uint64_t sequence = 0;   // of the server's folder when written, else of the built-in content
};

PackResult PackContent(const PackOptions& options);

// Exclusive-or of every byte with the key; scrambling and unscrambling alike.
void ScrambleBytes(std::vector<uint8_t>& bytes, uint8_t key);
