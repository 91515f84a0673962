/*
 * Signs and verifies bytes with Ed25519 through OpenSSL, with keys and signatures carried as
 * base64 text. The publisher's path runs from GenerateKey's PEM file through ReadPrivateKey to
 * Sign and PublicKeyOf; the game's path is Verify, which takes the text those two produce.
 * Failures come back as a false or empty result with a reason in error, and OpenSSL's error queue
 * is emptied as it is reported, so that one failure does not colour the next.
 */
#include "engine/package/Signature.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace Signature {
namespace {

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Ctx = std::unique_ptr<EVP_MD_CTX, CtxFree>;

// Reports the oldest queued error, which is usually the cause, and discards the rest. With an
// empty queue, as when a key loads well but is of another type, only the given text is returned.
std::string OpenSslError(const char* what) {
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (!code) return what;
    char buf[256];
    ERR_error_string_n(code, buf, sizeof(buf));
    return std::string(what) + " (" + buf + ")";
}

std::string ToBase64(const unsigned char* data, std::size_t n) {
    // Each started group of three bytes becomes four characters: a 64-byte signature gives 4 * 22
    // = 88. EVP_EncodeBlock also writes a closing NUL, which falls on the string's own terminator.
    std::string out(4 * ((n + 2) / 3), '\0');
    int len = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(n));
    out.resize(static_cast<std::size_t>(len));
    return out;
}

std::optional<std::vector<unsigned char>> FromBase64(std::string_view text) {
    std::string s;
    for (char c : text)
        if (c != '\n' && c != '\r' && c != ' ' && c != '\t') s += c;
    // Base64 comes in groups of four, and the cap of 4096 characters, counted after whitespace is
    // dropped, bounds the buffer and keeps the int casts in range.
    if (s.empty() || s.size() % 4 != 0 || s.size() > 4096) return std::nullopt;
    std::vector<unsigned char> out(s.size() / 4 * 3);
    int len = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(s.data()),
                              static_cast<int>(s.size()));
    if (len < 0) return std::nullopt;
    // DecodeBlock keeps the padding's zero bytes.
    std::size_t pad = (s.back() == '=') + (s.size() > 1 && s[s.size() - 2] == '=');
    // For a signature, 88 characters decode to 66 bytes; the two '=' at the end take off 2, which
    // leaves 64.
    out.resize(static_cast<std::size_t>(len) - pad);
    return out;
}

Key ReadPrivateKey(const std::filesystem::path& file, std::string& error) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        error = "cannot read the private key " + file.string();
        return nullptr;
    }
    // Without a password callback OpenSSL asks on the terminal for the pass phrase of an encrypted
    // key.
    Key key(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) {
        error = OpenSslError(("no Ed25519 private key in " + file.string()).c_str());
        return nullptr;
    }
    return key;
}

}  // namespace

bool Verify(const std::string& publicKey, std::string_view data, const std::string& signature,
            std::string& error) {
    auto der = FromBase64(publicKey);
    if (!der) {
        error = "the publisher key is not base64";
        return false;
    }
    // d2i_PUBKEY moves the pointer it is given past what it has read, so it gets a copy.
    const unsigned char* p = der->data();
    Key key(d2i_PUBKEY(nullptr, &p, static_cast<long>(der->size())));
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) {
        error = OpenSslError("the publisher key is no Ed25519 key");
        return false;
    }
    auto sig = FromBase64(signature);
    if (!sig || sig->size() != 64) {
        error = "the signature is malformed";
        return false;
    }
    Ctx ctx(EVP_MD_CTX_new());
    // The digest stays null because Ed25519 does its own hashing and OpenSSL refuses a separate
    // one; the data must then go through the one-shot call below, not in pieces.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        error = OpenSslError("the signature cannot be checked");
        return false;
    }
    int ok = EVP_DigestVerify(ctx.get(), sig->data(), sig->size(), reinterpret_cast<const unsigned char*>(data.data()),
                              data.size());
    ERR_clear_error();
    // A mismatch gives 0 and other failures may give a negative value, so only exactly 1 counts as
    // a match.
    if (ok != 1) {
        error = "the signature does not match";
        return false;
    }
    return true;
}

std::optional<std::string> Sign(const std::filesystem::path& privateKeyPem, std::string_view data,
                                std::string& error) {
    Key key = ReadPrivateKey(privateKeyPem, error);
    if (!key) return std::nullopt;
    Ctx ctx(EVP_MD_CTX_new());
    unsigned char sig[64];
    // Goes in as the buffer's size and comes back as the signature's length.
    std::size_t len = sizeof(sig);
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), sig, &len, reinterpret_cast<const unsigned char*>(data.data()), data.size()) !=
            1) {
        error = OpenSslError("cannot sign");
        return std::nullopt;
    }
    return ToBase64(sig, len);
}

std::optional<std::string> PublicKeyOf(const std::filesystem::path& privateKeyPem, std::string& error) {
    Key key = ReadPrivateKey(privateKeyPem, error);
    if (!key) return std::nullopt;
    unsigned char* der = nullptr;
    // Given a null pointer, i2d_PUBKEY allocates the buffer itself, and it has to be released with
    // OPENSSL_free. The 44 bytes of an Ed25519 key become 60 characters, in the form Verify reads.
    int len = i2d_PUBKEY(key.get(), &der);
    if (len <= 0) {
        error = OpenSslError("cannot write the public key");
        return std::nullopt;
    }
    std::string out = ToBase64(der, static_cast<std::size_t>(len));
    OPENSSL_free(der);
    return out;
}

bool GenerateKey(const std::filesystem::path& privateKeyPem, std::string& error) {
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!key) {
        error = OpenSslError("cannot make a key");
        return false;
    }
    // The mask has to be in force when the file is created: 0666 without 077 leaves 0600. It
    // belongs to the whole process, so it is put back right after the open.
    mode_t old = umask(077);
    std::FILE* f = std::fopen(privateKeyPem.c_str(), "wb");
    umask(old);
    if (!f) {
        error = "cannot write " + privateKeyPem.string();
        return false;
    }
    bool ok = PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // fclose stands first so that it runs even after a failed write; its result counts too, as
    // buffered bytes may only fail to reach the disk here.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) error = OpenSslError(("cannot write " + privateKeyPem.string()).c_str());
    return ok;
}

}  // namespace Signature
