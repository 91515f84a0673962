/*
 * Packs files into one byte archive and reads them back. Load collects a stream and hands it to
 * Parse, which checks each entry and records where its data lies. The bundle keeps the whole
 * archive, and Read copies an entry's bytes out of it by kind and name. Build writes the layout
 * Parse expects.
 */
#include "engine/package/AssetBundle.h"

#include <cstring>

#include "engine/package/PackageFiles.h"

namespace {

constexpr char kMagic[8] = {'F', 'S', 'B', 'U', 'N', 'D', 'L', 'E'};
constexpr uint32_t kFormat = 1;

// Lowest byte first: PutLe(out, 258, 2) appends 2, then 1.
void PutLe(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

struct Reader {
    const std::vector<uint8_t>& b;
    std::size_t pos = 0;
    bool Get(uint64_t& v, int bytes) {
        // pos stays within the buffer, so comparing with the bytes left cannot wrap around as a
        // sum might.
        if (b.size() - pos < static_cast<std::size_t>(bytes)) return false;
        v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(b[pos + i]) << (8 * i);
        pos += bytes;
        return true;
    }
};

}  // namespace

std::unique_ptr<AssetBundle> AssetBundle::Parse(std::vector<uint8_t> bytes, std::string& error) {
    std::unique_ptr<AssetBundle> bundle(new AssetBundle());
    bundle->bytes_ = std::move(bytes);
    const std::vector<uint8_t>& b = bundle->bytes_;
    // The fixed header takes 8 + 4 + 4 = 16 bytes, so the two reads below cannot run short.
    if (b.size() < 16 || std::memcmp(b.data(), kMagic, 8) != 0) {
        error = "not a bundle";
        return nullptr;
    }
    Reader r{b, 8};
    uint64_t format = 0, count = 0;
    r.Get(format, 4);
    r.Get(count, 4);
    if (format != kFormat) {
        error = "unknown bundle format " + std::to_string(format);
        return nullptr;
    }
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t len = 0, size = 0;
        if (!r.Get(len, 2) || b.size() - r.pos < len) {
            error = "bundle cut short";
            return nullptr;
        }
        Entry e;
        e.path.assign(reinterpret_cast<const char*>(b.data() + r.pos), len);
        r.pos += len;
        // The size is checked against what is left before it is cast or added to pos, so a huge
        // value in the file cannot overflow either.
        if (!r.Get(size, 8) || b.size() - r.pos < size) {
            error = "bundle cut short";
            return nullptr;
        }
        // One refused path rejects the whole bundle, even if that file is no asset.
        if (!PackageFiles::IsSafeEntryPath(e.path)) {
            error = "entry name '" + e.path + "' leaves the content folder";
            return nullptr;
        }
        // For a first entry "templates/UI.json" (17 bytes) the data starts at 16 + 2 + 17 + 8 =
        // 43.
        e.offset = r.pos;
        e.size = static_cast<std::size_t>(size);
        r.pos += e.size;
        // Files that are no asset (notes) may be packed; they are simply not found by name.
        if (Assets::ClassifyPath(e.path, e.kind, e.name)) bundle->entries_.push_back(std::move(e));
    }
    // Catches an entry count smaller than what the file holds.
    if (r.pos != b.size()) {
        error = "bundle has trailing bytes";
        return nullptr;
    }
    return bundle;
}

std::unique_ptr<AssetBundle> AssetBundle::Load(ByteStream& stream, std::size_t readBufferSize,
                                               std::string& error) {
    // With an empty buffer the first read would return 0 and look like the end of the stream.
    if (readBufferSize == 0) readBufferSize = 1024;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> buf(readBufferSize);
    for (;;) {
        std::size_t n = stream.Read(buf.data(), 0, buf.size());
        if (n == 0) break;
        bytes.insert(bytes.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
    }
    // Read returns 0 both at the end and on failure; only Failed tells them apart.
    if (stream.Failed()) {
        error = "bundle file cannot be read";
        return nullptr;
    }
    return Parse(std::move(bytes), error);
}

std::vector<uint8_t> AssetBundle::Build(
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    std::vector<uint8_t> out(kMagic, kMagic + 8);
    PutLe(out, kFormat, 4);
    PutLe(out, files.size(), 4);
    for (auto& [path, data] : files) {
        // A path may have at most 65535 bytes, as only the low 16 bits of its length are written.
        PutLe(out, path.size(), 2);
        out.insert(out.end(), path.begin(), path.end());
        PutLe(out, data.size(), 8);
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

const AssetBundle::Entry* AssetBundle::Find(AssetKind kind, const std::string& name) const {
    // If two entries share kind and name, the first in the archive wins. The pointer is into the
    // bundle and lives no longer than it.
    for (auto& e : entries_)
        if (e.kind == kind && e.name == name) return &e;
    return nullptr;
}

std::optional<std::vector<uint8_t>> AssetBundle::Read(AssetKind kind, const std::string& name) const {
    const Entry* e = Find(kind, name);
    // No value means no such entry; an empty file gives an empty vector.
    if (!e) return std::nullopt;
    auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(e->offset);
    return std::vector<uint8_t>(first, first + static_cast<std::ptrdiff_t>(e->size));
}
