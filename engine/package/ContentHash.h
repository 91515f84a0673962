#pragma once
// Checksums of content files: SHA-256 identifies a file in the manifests (sizes and hashes are
// checked before a file is kept), CRC-32 is the short checksum of the built-in file list.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace ContentHash {

// Lower-case hexadecimal digests.
std::string Sha256(const void* data, std::size_t size);
std::string Crc32(const void* data, std::size_t size);
// Of a whole file; nothing when it cannot be read.
std::optional<std::string> Sha256OfFile(const std::filesystem::path& path);

// A digest fed in pieces (downloads hash their bytes as they arrive).
class Sha256Stream {
  public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;
    void Add(const void* data, std::size_t size);
    // Ends the digest; the stream starts over afterwards.
    std::string Finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

bool IsSha256Hex(const std::string& s);

}  // namespace ContentHash
