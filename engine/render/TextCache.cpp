/*
 * Serves layouts and images out of one process-wide map keyed by text and style. Both getters go
 * through Find, which lays out a new text and stamps the entry with the current frame; the pixels
 * are drawn when an image is first asked for. An entry owns its surfaces, so a returned reference
 * and the pixels behind it last until EndFrame sweeps the entry out or Clear is called. There is
 * no lock around the map, so calls must come from one thread at a time.
 */
#include "engine/render/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "engine/render/Fonts.h"

namespace TextCache {
namespace {

// An entry goes at the first sweep more than this many frames after its last use; with a sweep
// every 60 frames that is 181 to 240 frames.
constexpr int64_t kKeepFrames = 180;
constexpr int64_t kSweepEvery = 60;

struct Entry {
    TextLayout layout;
    bool rasterised = false;
    TextImage image;
    std::vector<SDL_Surface*> surfaces;
    int64_t lastUsed = 0;

    // Must be spelled out because the deleted copy constructor suppresses the implicit one. A copy
    // would free the same surfaces twice.
    Entry() = default;
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    ~Entry() {
        for (SDL_Surface* s : surfaces) SDL_FreeSurface(s);
    }
};

struct State {
    std::unordered_map<std::string, std::unique_ptr<Entry>> entries;
    int64_t frame = 0;
};

State& state() {
    static State s;
    return s;
}

// The numbers come first and the text last, so a '|' inside the text cannot be mistaken for a
// separator: "32|0|1.000000|1|0.000000|0|Hi". A field added to TextStyle has to be added here too,
// or texts differing in it would share an entry.
std::string KeyOf(const std::string& text, const TextStyle& st) {
    std::string key;
    key.reserve(text.size() + 48);
    key += std::to_string(st.pixelSize) + '|' + std::to_string(st.wrapWidth) + '|' +
           std::to_string(st.lineSpacing) + '|' + (st.richText ? '1' : '0') + '|' +
           std::to_string(st.alignX) + '|' + std::to_string(st.outline) + '|';
    key += text;
    return key;
}

Entry& Find(const std::string& text, const TextStyle& style) {
    State& s = state();
    auto& slot = s.entries[KeyOf(text, style)];
    if (!slot) {
        slot = std::make_unique<Entry>();
        slot->layout = LayoutText(text, style);
    }
    slot->lastUsed = s.frame;
    return *slot;
}

// Keeps the stronger coverage where glyphs overlap, so close lines do not cut into each other.
void BlitMax(SDL_Surface* src, SDL_Surface* dst, int dx, int dy) {
    SDL_Surface* conv = src;
    if (src->format->format != SDL_PIXELFORMAT_ARGB8888) {
        conv = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!conv) return;
    }
    for (int y = 0; y < conv->h; ++y) {
        int ty = dy + y;
        if (ty < 0 || ty >= dst->h) continue;
        auto* s =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) + y * conv->pitch);
        auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) + ty * dst->pitch);
        for (int x = 0; x < conv->w; ++x) {
            int tx = dx + x;
            if (tx < 0 || tx >= dst->w) continue;
            // The top byte of an ARGB8888 pixel is its alpha, which is the glyph's coverage here:
            // 200 replaces 120, while an equal or weaker value leaves the layer as it is.
            if ((s[x] >> 24) > (d[tx] >> 24)) d[tx] = s[x];
        }
    }
    if (conv != src) SDL_FreeSurface(conv);
}

SDL_Surface* NewLayer(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_ARGB8888);
}

// Runs are placed where the layout put them, shifted by ox and oy and clipped to dst. Without
// onlyColor the runs of every colour land in the one surface.
void DrawRuns(Entry& e, TTF_Font* font, SDL_Surface* dst, int ox, int oy, std::optional<int> onlyColor) {
    const SDL_Color white{255, 255, 255, 255};
    for (const TextLine& line : e.layout.lines)
        for (const TextRun& run : line.runs) {
            if (onlyColor && run.colorIndex != *onlyColor) continue;
            if (run.utf8.empty()) continue;
            SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, run.utf8.c_str(), white);
            if (!glyphs) continue;
            BlitMax(glyphs, dst, ox + line.x + run.x, oy + line.y);
            SDL_FreeSurface(glyphs);
        }
}

void Rasterise(Entry& e, const TextStyle& style) {
    // Set before anything can fail, so a text without a font or a surface is not tried again on
    // each call; its image stays without layers until the entry is dropped.
    e.rasterised = true;
    const TextLayout& L = e.layout;
    TextImage& img = e.image;
    img.width = L.width;
    img.height = L.height;
    img.colors = L.colors;
    TTF_Font* font = Fonts::Get(style.pixelSize);
    if (!font || L.width <= 0 || L.height <= 0) return;

    std::vector<int> colorIndices;
    for (const TextLine& line : L.lines)
        for (const TextRun& run : line.runs)
            if (std::find(colorIndices.begin(), colorIndices.end(), run.colorIndex) == colorIndices.end())
                colorIndices.push_back(run.colorIndex);
    // Index -1, the text's own colour, sorts first. Runs coloured -1, 0, -1 give two layers, each
    // as large as the whole block, hence their offset of 0, 0.
    std::sort(colorIndices.begin(), colorIndices.end());

    for (int ci : colorIndices) {
        SDL_Surface* layer = NewLayer(L.width, L.height);
        if (!layer) continue;
        DrawRuns(e, font, layer, 0, 0, ci);
        e.surfaces.push_back(layer);
        img.layers.push_back({{Textures::NextId(), layer}, ci, 0, 0, layer->w, layer->h});
    }
    if (style.outline > 0) {
        if (TTF_Font* outlined = Fonts::Get(style.pixelSize, style.outline)) {
            int o = style.outline;
            // A 100 by 40 block with an outline of 2 gets a 104 by 44 layer placed at -2, -2,
            // which puts the outlined glyphs exactly behind the plain ones.
            SDL_Surface* layer = NewLayer(L.width + 2 * o, L.height + 2 * o);
            if (layer) {
                // Outlined glyphs come with the outline's width on every side.
                DrawRuns(e, outlined, layer, 0, 0, std::nullopt);
                e.surfaces.push_back(layer);
                img.outline = TextLayer{{Textures::NextId(), layer}, -1, -o, -o, layer->w, layer->h};
            }
        }
    }
}

}  // namespace

const TextLayout& Layout(const std::string& text, const TextStyle& style) {
    return Find(text, style).layout;
}

const TextImage& Image(const std::string& text, const TextStyle& style) {
    Entry& e = Find(text, style);
    if (!e.rasterised) Rasterise(e, style);
    return e.image;
}

void EndFrame() {
    State& s = state();
    ++s.frame;
    if (s.frame % kSweepEvery != 0) return;
    std::erase_if(s.entries, [&](auto& kv) { return kv.second->lastUsed + kKeepFrames < s.frame; });
}

void Clear() {
    state().entries.clear();
}

std::size_t size() {
    return state().entries.size();
}

}  // namespace TextCache
