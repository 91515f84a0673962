#pragma once
// How content updates are fetched and whom they are taken from: the publishers' public keys
// (a version is taken only when one of them signed it), the network limits and the bounds on
// what a manifest may declare. Read from the text asset "updates" of the content in use, so a
// signed update can bring the next keys (rotation), else from the built-in resources.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct UpdateSettings {
    // Ed25519 public keys: base64 of the DER SubjectPublicKeyInfo, the line between the markers
    // of `openssl pkey -pubout`.
    std::vector<std::string> publisherKeys;
    int connectTimeoutSeconds = 15;
    // A transfer below this many bytes per second for lowSpeedSeconds fails.
    int lowSpeedBytesPerSecond = 1024;
    int lowSpeedSeconds = 10;
    // The pause before a file's next attempt; doubled for each further one.
    double retryDelaySeconds = 1;
    // The most a manifest may declare for one file and for all of them.
    uint64_t maxFileBytes = 1ull << 30;
    uint64_t maxPackageBytes = 4ull << 30;
    // Headless runs wait this long at most per frame for the network, so that a number of frames
    // always reaches the same step of an update.
    double headlessNetworkWaitSeconds = 10;

    static constexpr const char* kAssetName = "updates";
    // Settings from the JSON text; members that are missing keep their defaults, members of the
    // wrong kind or out of range are errors (and keep their defaults).
    static UpdateSettings Parse(const std::string& json, std::vector<std::string>& errors);
};
