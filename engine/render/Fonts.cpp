#include "engine/render/Fonts.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace Fonts {
namespace {

struct State {
    std::string family = kDefaultFamily;
    bool looked = false;
    std::string path;
    int faceIndex = 0;
    std::map<std::pair<int, int>, TTF_Font*> fonts;
    std::vector<std::string> folders;  // searched beside the system's fonts

    ~State() { CloseAll(); }
    void CloseAll() {
        // After someone else's TTF_Quit the fonts are gone with the library.
        if (TTF_WasInit())
            for (auto& [k, f] : fonts)
                if (f) TTF_CloseFont(f);
        fonts.clear();
    }
};

State& state() {
    static State s;
    return s;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// fontconfig always answers with some font; only a face of the asked family counts.
void Lookup(State& s) {
    s.looked = true;
    s.path.clear();
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        Log::Error("Font '{0}' not found: fontconfig cannot be initialised", s.family);
        return;
    }
    for (const std::string& folder : s.folders)
        FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder.c_str()));
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(s.family.c_str()));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    if (match) {
        FcChar8* file = nullptr;
        bool familyMatches = false;
        FcChar8* fam = nullptr;
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &fam) == FcResultMatch; ++i)
            if (Lower(reinterpret_cast<const char*>(fam)) == Lower(s.family)) familyMatches = true;
        int index = 0;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        if (familyMatches && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            s.path = reinterpret_cast<const char*>(file);
            s.faceIndex = index;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    if (s.path.empty())
        Log::Error(
            "Font '{0}' not found through fontconfig; texts stay empty (install the package "
            "fonts-wqy-microhei)",
            s.family);
}

}  // namespace

bool Available() {
    State& s = state();
    if (!s.looked) Lookup(s);
    return !s.path.empty();
}

std::string FilePath() {
    Available();
    return state().path;
}

TTF_Font* Get(int pixelSize, int outline) {
    if (!Available()) return nullptr;
    State& s = state();
    pixelSize = std::clamp(pixelSize, 1, 1000);
    outline = std::max(0, outline);
    auto key = std::make_pair(pixelSize, outline);
    auto it = s.fonts.find(key);
    if (it != s.fonts.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::Error("SDL_ttf cannot start: {0}", TTF_GetError());
        s.fonts[key] = nullptr;
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFontIndex(s.path.c_str(), pixelSize, s.faceIndex);
    if (!font) {
        Log::Error("Font '{0}' cannot be opened from {1}: {2}", s.family, s.path, TTF_GetError());
    } else {
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        if (outline > 0) TTF_SetFontOutline(font, outline);
    }
    s.fonts[key] = font;
    return font;
}

void SetFamily(const std::string& family) {
    State& s = state();
    s.CloseAll();
    s.family = family;
    s.looked = false;
    s.path.clear();
}

void AddFontFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return;
    State& s = state();
    s.folders.push_back(folder.string());
    // A lookup that found nothing may find the family there.
    if (s.path.empty()) s.looked = false;
}

void Shutdown() {
    state().CloseAll();
}

}  // namespace Fonts
