/*
 * Computes SHA-256 and CRC-32 sums as lowercase hex text. Sha256 and Sha256OfFile both feed a
 * Sha256Stream, so content added in pieces gives the same sum as in one go.
 */
#include "engine/package/ContentHash.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <fstream>
#include <vector>

namespace ContentHash {
namespace {

std::string Hex(const unsigned char* bytes, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out(n * 2, '0');
    for (std::size_t i = 0; i < n; ++i) {
        // High half first: the byte 0x3A becomes "3a".
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
    return out;
}

}  // namespace

struct Sha256Stream::State {
    EVP_MD_CTX* ctx = nullptr;
};

Sha256Stream::Sha256Stream() : state_(std::make_unique<State>()) {
    state_->ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr);
}

Sha256Stream::~Sha256Stream() {
    EVP_MD_CTX_free(state_->ctx);
}

void Sha256Stream::Add(const void* data, std::size_t size) {
    if (size > 0) EVP_DigestUpdate(state_->ctx, data, size);
}

std::string Sha256Stream::Finish() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_DigestFinal_ex(state_->ctx, digest, &n);
    // A finished context takes no more data until it is initialised again; this lets the stream
    // start on new content.
    EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr);
    return Hex(digest, n);
}

std::string Sha256(const void* data, std::size_t size) {
    Sha256Stream s;
    s.Add(data, size);
    return s.Finish();
}

std::string Crc32(const void* data, std::size_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* p = static_cast<const Bytef*>(data);
    while (size > 0) {
        // zlib takes the length as uInt, which can be narrower than size_t, so 2.5 GiB goes in as
        // pieces of 1, 1 and 0.5 GiB.
        uInt chunk = size > (1u << 30) ? (1u << 30) : static_cast<uInt>(size);
        crc = crc32(crc, p, chunk);
        p += chunk;
        size -= chunk;
    }
    // Highest byte first on every machine, with leading zeros kept: a sum of 1 gives "00000001".
    unsigned char b[4] = {static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
                          static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
    return Hex(b, 4);
}

std::optional<std::string> Sha256OfFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Sha256Stream s;
    std::vector<char> buf(1 << 16);
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        // The last read usually comes up short and ends the loop, but gcount still covers its
        // bytes: 100000 bytes are added as 65536 and 34464.
        s.Add(buf.data(), static_cast<std::size_t>(in.gcount()));
    }
    // Reaching the end sets only eof and fail; bad means a read error, and then no sum of a
    // partial file is returned.
    if (in.bad()) return std::nullopt;
    return s.Finish();
}

bool IsSha256Hex(const std::string& s) {
    // 32 bytes make 64 digits. Uppercase is refused, so sums in the form Hex writes can be
    // compared as plain strings.
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace ContentHash
