#pragma once
// A bundle: one archive file holding asset files under their paths relative to the content
// root ("templates/UI.json"). Layout, little-endian: "FSBUNDLE", u32 format 1, u32 entry count,
// then per entry u16 path length, the path, u64 size and the bytes. Bundles are stored scrambled
// on disk; this class sees the plain bytes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/AssetProvider.h"

// A source of plain bundle bytes (a file read through the game's unscrambling stream).
class ByteStream {
  public:
    virtual ~ByteStream() = default;
    // Reads up to count bytes into buffer + offset; the number read, 0 at the end or on failure.
    virtual std::size_t Read(uint8_t* buffer, std::size_t offset, std::size_t count) = 0;
    virtual bool Failed() const = 0;
};

class AssetBundle {
  public:
    struct Entry {
        std::string path;
        AssetKind kind = AssetKind::Text;
        std::string name;
        std::size_t offset = 0;
        std::size_t size = 0;
    };

    // Null, with the reason in error, when the bytes are no bundle, are cut short, or an entry's
    // path could leave the content folder.
    static std::unique_ptr<AssetBundle> Parse(std::vector<uint8_t> bytes, std::string& error);
    // Reads the stream to its end in pieces of readBufferSize bytes, then parses.
    static std::unique_ptr<AssetBundle> Load(ByteStream& stream, std::size_t readBufferSize,
                                             std::string& error);
    // The plain bytes of a bundle of these files (path, bytes), for the packing tool and tests.
    static std::vector<uint8_t> Build(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files);

    const std::vector<Entry>& entries() const { return entries_; }
    const Entry* Find(AssetKind kind, const std::string& name) const;
    std::optional<std::vector<uint8_t>> Read(AssetKind kind, const std::string& name) const;

  private:
    AssetBundle() = default;
    std::vector<uint8_t> bytes_;
    std::vector<Entry> entries_;
};
