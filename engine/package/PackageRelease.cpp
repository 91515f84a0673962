/*
 * Reads and writes the short text of a version file. The first line that is not blank names the
 * version, and later lines hold a key and a value, as in "sequence 12". Parse skips keys it does
 * not know, while ToText always writes both parts.
 */
#include "engine/package/PackageRelease.h"

#include <sstream>

#include "engine/package/PackageManifest.h"

namespace {

std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

std::optional<PackageRelease> PackageRelease::Parse(const std::string& text, std::string& error) {
    if (text.size() > 4096) {
        error = "the version file is too long";
        return std::nullopt;
    }
    std::istringstream in(text);
    std::string line;
    PackageRelease r;
    bool first = true, sequenced = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty()) continue;
        if (first) {
            if (!PackageManifest::IsValidVersion(line)) {
                error = "the version file names no valid version";
                return std::nullopt;
            }
            r.version = line;
            first = false;
            continue;
        }
        std::size_t space = line.find(' ');
        std::string key = line.substr(0, space);
        // A line with only the key gives an empty value, which the digit test refuses for
        // "sequence".
        std::string value = space == std::string::npos ? std::string() : Trim(line.substr(space));
        if (key != "sequence") continue;
        // At most 16 digits fit easily into 64 bits, so stoull cannot throw for range, and the
        // digit test keeps out signs and stray text. A second sequence line is an error, even with
        // the same number.
        bool digits = !value.empty() && value.size() <= 16 && value.find_first_not_of("0123456789") == std::string::npos;
        if (sequenced || !digits || std::stoull(value) > kMaxSequence) {
            error = "the version file has a bad sequence number";
            return std::nullopt;
        }
        r.sequence = std::stoull(value);
        sequenced = true;
    }
    // Still set when the text held nothing but blank lines.
    if (first) {
        error = "the version file is empty";
        return std::nullopt;
    }
    return r;
}

std::string PackageRelease::ToText() const {
    return version + "\nsequence " + std::to_string(sequence) + "\n";
}
