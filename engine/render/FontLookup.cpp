/*
 * Asks fontconfig for the best match to a family name, then checks the answer's own names before
 * accepting its file and face index.
 */
#include "engine/render/FontLookup.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}  // namespace

namespace FontLookup {

// fontconfig always answers with some font; only a face of the asked family counts.
std::optional<FontFile> Find(const std::string& family, const std::vector<std::string>& folders) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        Log::Error("Font '{0}' not found: fontconfig cannot be initialised", family);
        return std::nullopt;
    }
    // The folders go into a configuration made for this call and destroyed at its end, so they do
    // not carry over to the next search.
    for (const std::string& folder : folders)
        FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder.c_str()));
    std::optional<FontFile> found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    if (match) {
        FcChar8* file = nullptr;
        bool familyMatches = false;
        FcChar8* fam = nullptr;
        // A face can carry several family names, for instance one per language, so each is
        // compared, ignoring case.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &fam) == FcResultMatch; ++i)
            if (Lower(reinterpret_cast<const char*>(fam)) == Lower(family)) familyMatches = true;
        int index = 0;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        if (familyMatches && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            found = FontFile{reinterpret_cast<const char*>(file), index};
        // `file` and `fam` point into the match; the path has to be copied into `found` before
        // this.
        FcPatternDestroy(match);
    }
    // Runs whether or not there was a match: the pattern and the configuration belong to this
    // function.
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    if (!found)
        Log::Error(
            "Font '{0}' not found through fontconfig; texts stay empty (install the package "
            "fonts-wqy-microhei)",
            family);
    return found;
}

}  // namespace FontLookup
