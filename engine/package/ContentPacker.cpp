/*
 * Turns a folder of assets into hashed, scrambled bundles held in memory, then writes them with a
 * manifest and a version file into up to two output trees. PackContent sorts the asset paths into
 * groups and builds every bundle once; a local lambda then writes that same set for each target
 * under the target's own sequence number. Nothing reaches the disk until the bundles are built and
 * the version and signing key have passed their checks. Files that already hold the wanted bytes
 * are left alone, and leftovers of earlier runs are removed only after a target's new files are in
 * place.
 */
#include "engine/package/ContentPacker.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <system_error>

#include "engine/assets/AssetProvider.h"
#include "engine/core/Files.h"
#include "engine/package/AssetBundle.h"
#include "engine/package/ContentHash.h"
#include "engine/package/PackageFiles.h"
#include "engine/package/PackageRelease.h"
#include "engine/package/Signature.h"

namespace fs = std::filesystem;

// A key of 0 leaves the bytes as they are. With key 0x0F, 0x41 becomes 0x4E, and a second pass
// brings 0x41 back.
void ScrambleBytes(std::vector<uint8_t>& bytes, uint8_t key) {
    for (auto& b : bytes) b ^= key;
}

namespace {

// Touches only ASCII letters, whatever the locale, so the bytes of UTF-8 names pass through
// unchanged.
std::string Lower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string GroupOf(const std::string& relative) {
    fs::path p(relative);
    auto it = p.begin();
    std::string group = it->string();
    ++it;
    // Only sprites are split by subfolder: "sprites/food/a.png" gives "sprites_food", while in
    // "sprites/a.png" the second part is already the file, so the group stays "sprites". For other
    // folders deeper levels do not count: "audio/ui/b.wav" gives "audio".
    if (group == "sprites" && std::next(it) != p.end()) group += "_" + it->string();
    // The group becomes part of a bundle's file name, so whatever is not a letter or digit turns
    // into '_'. Folders that end up with the same name share one bundle.
    std::string safe;
    for (char c : Lower(group)) safe += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return safe;
}

// Writes the file unless it already holds exactly these bytes.
bool Put(const fs::path& path, const std::vector<uint8_t>& bytes, bool& changed, std::string& error) {
    std::error_code ec;
    changed = false;
    // The cheap size comparison comes first, so a file of another length is not read at all.
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == bytes.size()) {
        if (auto old = Files::ReadFile(path); old && *old == bytes) return true;
    }
    changed = true;
    return Files::WriteAtomically(path, bytes.data(), bytes.size(), error);
}

bool PutText(const fs::path& path, const std::string& text, std::string& error) {
    bool changed = false;
    return Put(path, std::vector<uint8_t>(text.begin(), text.end()), changed, error);
}

// Removes what an earlier run left that this run did not write.
void Prune(const fs::path& folder, const std::set<std::string>& keep) {
    // Looks only at regular files directly in the folder and compares bare file names. A folder
    // that cannot be opened gives an empty walk, and a file that cannot be removed is passed over.
    std::error_code ec;
    for (auto& e : fs::directory_iterator(folder, ec)) {
        if (!e.is_regular_file() || keep.count(e.path().filename().string())) continue;
        std::error_code rm;
        fs::remove(e.path(), rm);
    }
}

}  // namespace

// Every early return leaves ok false, and ok is set only at the very end. The bundles written
// before a late failure stay on disk.
PackResult PackContent(const PackOptions& o) {
    PackResult result;
    std::error_code ec;
    if (!fs::is_directory(o.assets, ec)) {
        result.error = "no content folder " + o.assets.string();
        return result;
    }
    if (!PackageFiles::IsSafeFileName(o.packageName)) {
        result.error = "bad package name " + o.packageName;
        return result;
    }
    // Asset files by bundle group, in a stable order.
    std::map<std::string, std::vector<std::string>> groups;
    // An error while listing ends the walk and stays in ec, which is checked after the loop, so a
    // half-listed folder is never packed.
    for (auto it = fs::recursive_directory_iterator(o.assets, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file()) continue;
        std::string rel = it->path().lexically_relative(o.assets).generic_string();
        AssetKind kind;
        std::string name;
        // A file that is no asset is skipped silently, but an asset whose path cannot be packed
        // stops the whole run.
        if (!Assets::ClassifyPath(rel, kind, name)) continue;
        if (!PackageFiles::IsSafeEntryPath(rel)) {
            result.error = "asset path cannot be packed: " + rel;
            return result;
        }
        groups[GroupOf(rel)].push_back(rel);
    }
    if (ec) {
        result.error = "cannot list " + o.assets.string() + ": " + ec.message();
        return result;
    }
    PackageManifest& m = result.manifest;
    m.packageName = o.packageName;
    std::vector<std::vector<uint8_t>> stored;
    for (auto& [group, files] : groups) {
        // Directory order is not defined. Sorting keeps the bundle's input the same from run to
        // run, and its hash, its name and a derived version depend on that.
        std::sort(files.begin(), files.end());
        std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
        for (auto& rel : files) {
            auto bytes = Files::ReadFile(o.assets / rel);
            if (!bytes) {
                result.error = "cannot read " + rel;
                return result;
            }
            entries.emplace_back(rel, std::move(*bytes));
        }
        std::vector<uint8_t> bytes = AssetBundle::Build(entries);
        // Scrambling comes before hashing, so size and hashes describe the file as stored and
        // served, and can be checked without the key.
        ScrambleBytes(bytes, o.key);
        BundleRecord r;
        r.size = bytes.size();
        r.sha256 = ContentHash::Sha256(bytes.data(), bytes.size());
        r.crc32 = ContentHash::Crc32(bytes.data(), bytes.size());
        // The first 12 hex digits of the hash are in the name, so changed content gets a new file
        // beside the old one instead of replacing it.
        r.fileName = Lower(o.packageName) + "_" + group + "_" + r.sha256.substr(0, 12) + ".bundle";
        r.assets = files;
        m.bundles.push_back(std::move(r));
        stored.push_back(std::move(bytes));
    }
    // The file names carry the hashes, so hashing the joined names covers the content of all
    // bundles as well as their groups and the package name. The version is the first 10 hex
    // digits.
    if (o.version.empty()) {
        std::string all;
        for (auto& b : m.bundles) all += b.fileName;
        m.version = ContentHash::Sha256(all.data(), all.size()).substr(0, 10);
    } else {
        m.version = o.version;
    }
    if (!PackageManifest::IsValidVersion(m.version)) {
        result.error = "bad version " + m.version;
        return result;
    }
    const std::string manifestFile = PackageManifest::FileName(m.packageName, m.version);
    const std::string versionFile = PackageManifest::VersionFileName(m.packageName);
    if (!o.signKey.empty()) {
        // Fails early on a key that cannot sign, before anything is written.
        if (!Signature::Sign(o.signKey, "", result.error)) return result;
    }

    auto writePackage = [&](const fs::path& folder, bool server) -> bool {
        PackageRelease release{m.version, 0};
        if (o.sequence) {
            release.sequence = *o.sequence;
        } else if (server) {
            // The old version file must be read before it is overwritten below. If it holds
            // sequence 7, this release gets 8, even when the content is unchanged.
            std::string ignored;
            auto old = Files::ReadText(folder / versionFile);
            auto before = old ? PackageRelease::Parse(*old, ignored) : std::nullopt;
            release.sequence = before ? before->sequence + 1 : 1;
        }
        // The number goes into a copy because the two targets can differ in it. The manifest in
        // the result stays unnumbered; result.sequence holds the number.
        PackageManifest numbered = m;
        numbered.sequence = release.sequence;
        const std::string manifestJson = numbered.ToJson();
        const std::string versionText = release.ToText();
        std::set<std::string> keep{manifestFile, versionFile};
        for (std::size_t i = 0; i < m.bundles.size(); ++i) {
            bool changed = false;
            if (!Put(folder / m.bundles[i].fileName, stored[i], changed, result.error)) return false;
            if (changed) ++result.bundlesWritten;
            keep.insert(m.bundles[i].fileName);
        }
        // The signatures cover exactly the text written below. Without a key, signature files of
        // an earlier run are not in keep, so Prune removes them.
        if (!o.signKey.empty()) {
            for (auto& [file, text] : {std::pair{manifestFile, manifestJson}, std::pair{versionFile, versionText}}) {
                auto sig = Signature::Sign(o.signKey, text, result.error);
                if (!sig || !PutText(folder / PackageRelease::SignatureFileName(file), *sig + "\n", result.error))
                    return false;
                keep.insert(PackageRelease::SignatureFileName(file));
            }
        }
        // The manifest before the version file that names it: a server read half-way through a
        // publication still finds the old version complete.
        if (!PutText(folder / manifestFile, manifestJson, result.error)) return false;
        if (!PutText(folder / versionFile, versionText, result.error)) return false;
        Prune(folder, keep);
        result.sequence = release.sequence;
        return true;
    };

    if (!o.builtinOut.empty()) {
        if (!writePackage(o.builtinOut / "packages" / o.packageName, false)) return result;
        fs::path res = o.builtinOut / "resources";
        std::set<std::string> wanted;
        for (auto& rel : o.resources) {
            if (!PackageFiles::IsSafeEntryPath(rel)) {
                result.error = "bad resource path " + rel;
                return result;
            }
            auto bytes = Files::ReadFile(o.assets / rel);
            if (!bytes) {
                result.error = "resource " + rel + " cannot be read";
                return result;
            }
            bool changed = false;
            if (!Put(res / rel, *bytes, changed, result.error)) return result;
            // Normalised to match the paths the cleanup walk yields: "text/./a.json" is kept as
            // "text/a.json". Otherwise the file just written would be deleted again.
            wanted.insert(fs::path(rel).lexically_normal().generic_string());
        }
        nlohmann::ordered_json list;
        list["BuildinFiles"] = nlohmann::ordered_json::array();
        for (auto& b : m.bundles)
            list["BuildinFiles"].push_back(
                {{"PackageName", m.packageName}, {"FileName", b.fileName}, {"FileCRC32", b.crc32}});
        const std::string listPath = "text/BuildinFileManifest.json";
        if (!PutText(res / listPath, list.dump(1) + "\n", result.error)) return result;
        // The list is not among the resources, so it must be added here to survive the cleanup.
        wanted.insert(listPath);
        // Resources dropped from the list go away too.
        for (auto it = fs::recursive_directory_iterator(res, ec); it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (ec) break;
            if (!it->is_regular_file()) continue;
            if (!wanted.count(it->path().lexically_relative(res).generic_string())) {
                std::error_code rm;
                fs::remove(it->path(), rm);
            }
        }
    }
    if (!o.cdnOut.empty()) {
        // Both become folder names below the output, and only the server's folder uses them, so
        // they are checked here. The built-in content may already be written by then.
        if (!PackageFiles::IsSafeFileName(o.platform) || !PackageFiles::IsSafeFileName(o.appVersion)) {
            result.error = "bad platform or application version";
            return result;
        }
        if (!writePackage(o.cdnOut / "CDN" / o.platform / o.appVersion, true)) return result;
    }
    result.ok = true;
    return result;
}
