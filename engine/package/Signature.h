#pragma once
// Ed25519 signatures of published content files (OpenSSL here; a browser build may use another
// library behind the same functions). Keys and signatures travel as base64 text: a public key is
// the DER SubjectPublicKeyInfo (the line `openssl pkey -pubout` prints between its markers), a
// signature the 64 raw bytes. Private keys are PEM files that stay with the publisher.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Signature {

// True when the signature over data was made with the private half of publicKey.
bool Verify(const std::string& publicKey, std::string_view data, const std::string& signature,
            std::string& error);

// The publisher's side (the packing tool, tests).
std::optional<std::string> Sign(const std::filesystem::path& privateKeyPem, std::string_view data,
                                std::string& error);
std::optional<std::string> PublicKeyOf(const std::filesystem::path& privateKeyPem, std::string& error);
// A new key pair; the private key goes to the file (readable by its owner only).
bool GenerateKey(const std::filesystem::path& privateKeyPem, std::string& error);

}  // namespace Signature
