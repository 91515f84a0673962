/*
 * Converts a package manifest between JSON text and PackageManifest. Parse checks as it reads and
 * stops at the first problem, so a caller gets a whole manifest or none. ToJson writes the member
 * names that Parse looks up, so the two must change together.
 */
#include "engine/package/PackageManifest.h"

#include <nlohmann/json.hpp>

#include <set>

#include "engine/package/ContentHash.h"
#include "engine/package/PackageFiles.h"

using nlohmann::ordered_json;

// A leading dot is refused as well: "1.0" passes, ".1" does not.
bool PackageManifest::IsValidVersion(const std::string& version) {
    return !version.empty() && version.size() <= 64 && PackageFiles::IsSafeFileName(version);
}

std::optional<PackageManifest> PackageManifest::Parse(const std::string& json, std::string& error) {
    // The last argument turns exceptions off; malformed text then gives a discarded value, which
    // the next line catches.
    ordered_json j = ordered_json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "manifest is no JSON object";
        return std::nullopt;
    }
    // Reads a required text member; a missing one and one of another type give the same error.
    auto text = [&](const ordered_json& o, const char* key, std::string& out) {
        auto it = o.find(key);
        if (it == o.end() || !it->is_string()) {
            error = std::string("manifest lacks the text '") + key + "'";
            return false;
        }
        out = it->get<std::string>();
        return true;
    };
    PackageManifest m;
    if (!text(j, "package", m.packageName) || !text(j, "version", m.version)) return std::nullopt;
    // Both become part of a file name: package "ui" with version "1.2" is stored as "ui_1.2.json".
    if (!PackageFiles::IsSafeFileName(m.packageName) || !IsValidVersion(m.version)) {
        error = "manifest has a bad package name or version";
        return std::nullopt;
    }
    // The number is optional, and without it sequence stays 0. The type is tested before get,
    // which would throw on a text; -1 and 1.5 are refused too. 2^53 itself still passes.
    if (auto seq = j.find("sequence"); seq != j.end()) {
        if (!seq->is_number_unsigned() || seq->get<uint64_t>() > (1ull << 53)) {
            error = "manifest has a bad sequence number";
            return std::nullopt;
        }
        m.sequence = seq->get<uint64_t>();
    }
    auto bundles = j.find("bundles");
    if (bundles == j.end() || !bundles->is_array()) {
        error = "manifest lacks its bundle list";
        return std::nullopt;
    }
    std::set<std::string> names;
    for (auto& b : *bundles) {
        if (!b.is_object()) {
            error = "manifest has a bundle that is no object";
            return std::nullopt;
        }
        BundleRecord r;
        if (!text(b, "name", r.fileName) || !text(b, "sha256", r.sha256) || !text(b, "crc32", r.crc32))
            return std::nullopt;
        auto size = b.find("size");
        if (size == b.end() || !size->is_number_unsigned()) {
            error = "manifest has a bundle without a size";
            return std::nullopt;
        }
        r.size = size->get<uint64_t>();
        if (!PackageFiles::IsSafeFileName(r.fileName)) {
            error = "manifest has a bad bundle name '" + r.fileName + "'";
            return std::nullopt;
        }
        // Two bundles of one name would be written to the same file in the cache folder.
        if (!names.insert(r.fileName).second) {
            error = "manifest lists bundle " + r.fileName + " twice";
            return std::nullopt;
        }
        if (!ContentHash::IsSha256Hex(r.sha256)) {
            error = "manifest has a bad hash for " + r.fileName;
            return std::nullopt;
        }
        auto assets = b.find("assets");
        if (assets == b.end() || !assets->is_array()) {
            error = "manifest lacks the assets of " + r.fileName;
            return std::nullopt;
        }
        // An empty list passes, so a bundle may hold no assets. As above, the type test must come
        // first because get throws on anything but a text.
        for (auto& a : *assets) {
            if (!a.is_string() || !PackageFiles::IsSafeEntryPath(a.get<std::string>())) {
                error = "manifest has a bad asset path in " + r.fileName;
                return std::nullopt;
            }
            r.assets.push_back(a.get<std::string>());
        }
        m.bundles.push_back(std::move(r));
    }
    return m;
}

// ordered_json keeps members in the order they are set here, so equal manifests give equal text.
// dump throws if a string is not valid UTF-8.
std::string PackageManifest::ToJson() const {
    ordered_json j;
    j["package"] = packageName;
    j["version"] = version;
    j["sequence"] = sequence;
    j["bundles"] = ordered_json::array();
    for (auto& b : bundles) {
        ordered_json o;
        o["name"] = b.fileName;
        o["size"] = b.size;
        o["sha256"] = b.sha256;
        o["crc32"] = b.crc32;
        o["assets"] = b.assets;
        j["bundles"].push_back(std::move(o));
    }
    return j.dump(1) + "\n";
}

// The pointer leads into bundles, so it holds only until that vector changes or the manifest is
// gone. Null means the name is not listed.
const BundleRecord* PackageManifest::Find(const std::string& fileName) const {
    for (auto& b : bundles)
        if (b.fileName == fileName) return &b;
    return nullptr;
}

uint64_t PackageManifest::TotalSize() const {
    uint64_t n = 0;
    for (auto& b : bundles) n += b.size;
    return n;
}
