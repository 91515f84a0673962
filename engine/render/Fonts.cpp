/*
 * Keeps one font family for the whole program, looked up on first need, and a cache of the fonts
 * opened from its file. Get goes through Available, which runs the lookup once; changing the
 * family or clearing the folders closes the fonts and makes the next call search again.
 */
#include "engine/render/Fonts.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/FontLookup.h"

namespace Fonts {
namespace {

struct State {
    std::string family = kDefaultFamily;
    // Set after a failed search too, so the error is logged once and not for every text.
    bool looked = false;
    std::string path;
    int faceIndex = 0;
    // By pixel size and outline, since the outline is set on the font itself. Null marks a font
    // that could not be opened.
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

void Lookup(State& s) {
    s.looked = true;
    std::optional<FontFile> file = FontLookup::Find(s.family, s.folders);
    s.path = file ? file->path : std::string();
    s.faceIndex = file ? file->faceIndex : 0;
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
    // Clamped before the key is made, so sizes 0 and 1 share one entry.
    pixelSize = std::clamp(pixelSize, 1, 1000);
    outline = std::max(0, outline);
    auto key = std::make_pair(pixelSize, outline);
    auto it = s.fonts.find(key);
    if (it != s.fonts.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::Error("SDL_ttf cannot start: {0}", TTF_GetError());
        // Remembered so that a failure is not retried and logged at every call; CloseAll forgets
        // it.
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

void ClearFontFolders() {
    State& s = state();
    // Without added folders the font cannot have come from one, so the open fonts stay.
    if (s.folders.empty()) return;
    s.folders.clear();
    s.CloseAll();
    s.looked = false;
    s.path.clear();
}

void Shutdown() {
    // The path is kept, so a later Get can open fonts again without a new search.
    state().CloseAll();
}

}  // namespace Fonts
