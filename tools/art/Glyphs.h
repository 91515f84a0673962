#pragma once
// Fonts for the picture generator: colour emoji and outlined text through FreeType, fonts found
// with fontconfig, and PNG input and output through SDL_image.
#include <SDL.h>
#include <SDL_image.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Canvas.h"

namespace art {

// The file of an installed font family; throws when fontconfig only offers a stand-in.
inline std::pair<std::string, int> findFont(const std::string& family, const std::string& style = "") {
    FcInit();
    std::string query = family + (style.empty() ? "" : ":style=" + style);
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(query.c_str()));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    if (!match) throw std::runtime_error("fontconfig finds no font for " + family);
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    int index = 0;
    FcPatternGetString(match, FC_FILE, 0, &file);
    FcPatternGetString(match, FC_FAMILY, 0, &fam);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    std::string path = file ? reinterpret_cast<const char*>(file) : "";
    std::string got = fam ? reinterpret_cast<const char*>(fam) : "";
    FcPatternDestroy(match);
    if (path.empty() || got.find(family) == std::string::npos)
        throw std::runtime_error("font family not installed: " + family + " (fontconfig offers '" + got + "')");
    return {path, index};
}

inline std::vector<uint32_t> utf8Decode(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

class FontLib {
public:
    FontLib() {
        if (FT_Init_FreeType(&lib_)) throw std::runtime_error("FreeType cannot start");
    }
    ~FontLib() {
        for (auto& [k, f] : faces_) FT_Done_Face(f);
        FT_Done_FreeType(lib_);
        FcFini();  // fontconfig's global configuration, made by the first lookup
    }
    FontLib(const FontLib&) = delete;
    FontLib& operator=(const FontLib&) = delete;

    FT_Face face(const std::string& family, const std::string& style = "") {
        std::string key = family + "|" + style;
        auto it = faces_.find(key);
        if (it != faces_.end()) return it->second;
        auto [path, index] = findFont(family, style);
        FT_Face f = nullptr;
        if (FT_New_Face(lib_, path.c_str(), index, &f)) throw std::runtime_error("FreeType cannot open " + path);
        faces_[key] = f;
        return f;
    }

    // One colour emoji at the font's bitmap strike (136 x 128 for Noto Color Emoji), as a
    // premultiplied picture. The font's BGRA is premultiplied already, so the channels are only
    // reordered; the straight RGBA happens when a picture is saved. Sequences (variation
    // selectors, joiners) need a shaper we do not have: the first base code point stands in.
    Image emoji(const std::vector<uint32_t>& seq) {
        FT_Face f = face("Noto Color Emoji");
        if (!FT_HAS_COLOR(f)) throw std::runtime_error("the emoji font has no colour glyphs");
        if (f->num_fixed_sizes > 0 && FT_Select_Size(f, 0)) throw std::runtime_error("no emoji bitmap strike");
        uint32_t cp = 0;
        for (uint32_t c : seq)
            if (c != 0xFE0F && c != 0xFE0E && c != 0x200D) {
                cp = c;
                break;
            }
        FT_UInt gi = FT_Get_Char_Index(f, cp);
        if (gi == 0) throw std::runtime_error("no emoji glyph for U+" + hexOf(cp));
        if (FT_Load_Glyph(f, gi, FT_LOAD_COLOR)) throw std::runtime_error("emoji glyph does not load: U+" + hexOf(cp));
        FT_Bitmap& bm = f->glyph->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_BGRA) throw std::runtime_error("emoji glyph is not a colour bitmap");
        Image img(static_cast<int>(bm.width), static_cast<int>(bm.rows));
        for (int y = 0; y < img.h; ++y) {
            const unsigned char* row = bm.buffer + y * bm.pitch;
            for (int x = 0; x < img.w; ++x) {
                float* p = img.at(x, y);
                p[0] = row[x * 4 + 2] / 255.0f;
                p[1] = row[x * 4 + 1] / 255.0f;
                p[2] = row[x * 4 + 0] / 255.0f;
                p[3] = row[x * 4 + 3] / 255.0f;
            }
        }
        return img;
    }

    // A line of text as coverage masks: the glyphs and, when strokeRadius > 0, the glyphs grown
    // by that radius (round joins). Both masks share one frame with `pad` pixels around.
    struct TextMasks {
        int w = 0, h = 0, baseline = 0;
        std::vector<float> fill, outline;
    };
    TextMasks text(const std::string& family, const std::string& style, const std::string& utf8, int pixelSize,
                   float strokeRadius, int pad, float letterSpacing = 0) {
        FT_Face f = face(family, style);
        FT_Set_Pixel_Sizes(f, 0, pixelSize);
        auto cps = utf8Decode(utf8);
        float width = 0;
        for (size_t i = 0; i < cps.size(); ++i) {
            FT_Load_Char(f, cps[i], FT_LOAD_NO_HINTING);
            width += f->glyph->advance.x / 64.0f + (i + 1 < cps.size() ? letterSpacing : 0);
        }
        int asc = static_cast<int>(f->size->metrics.ascender >> 6), desc = static_cast<int>(-(f->size->metrics.descender >> 6));
        TextMasks t;
        t.w = static_cast<int>(std::ceil(width)) + 2 * pad;
        t.h = asc + desc + 2 * pad;
        t.baseline = pad + asc;
        t.fill.assign(static_cast<size_t>(t.w) * t.h, 0.0f);
        t.outline = t.fill;
        FT_Stroker stroker = nullptr;
        if (strokeRadius > 0) {
            FT_Stroker_New(lib_, &stroker);
            FT_Stroker_Set(stroker, static_cast<FT_Fixed>(strokeRadius * 64), FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
        }
        float pen = static_cast<float>(pad);
        for (size_t i = 0; i < cps.size(); ++i) {
            if (FT_Load_Char(f, cps[i], FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING)) continue;
            float advance = f->glyph->advance.x / 64.0f;
            for (int pass = 0; pass < (stroker ? 2 : 1); ++pass) {
                FT_Glyph g = nullptr;
                if (FT_Get_Glyph(f->glyph, &g)) continue;
                if (pass == 1) FT_Glyph_StrokeBorder(&g, stroker, 0, 1);
                FT_Vector origin{static_cast<FT_Pos>((pen - std::floor(pen)) * 64), 0};
                if (FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, &origin, 1) == 0) {
                    auto* bg = reinterpret_cast<FT_BitmapGlyph>(g);
                    auto& dst = pass == 0 ? t.fill : t.outline;
                    int gx = static_cast<int>(std::floor(pen)) + bg->left, gy = t.baseline - bg->top;
                    for (unsigned y = 0; y < bg->bitmap.rows; ++y)
                        for (unsigned x = 0; x < bg->bitmap.width; ++x) {
                            int tx = gx + static_cast<int>(x), ty = gy + static_cast<int>(y);
                            if (tx < 0 || ty < 0 || tx >= t.w || ty >= t.h) continue;
                            float v = bg->bitmap.buffer[y * bg->bitmap.pitch + x] / 255.0f;
                            float& d = dst[static_cast<size_t>(ty) * t.w + tx];
                            d = std::max(d, v);
                        }
                }
                FT_Done_Glyph(g);
            }
            pen += advance + letterSpacing;
        }
        if (stroker) FT_Stroker_Done(stroker);
        // The outline mask covers the glyphs too, so it can be painted as one solid backing.
        for (size_t i = 0; i < t.fill.size(); ++i) t.outline[i] = std::max(t.outline[i], t.fill[i]);
        return t;
    }

    static std::string hexOf(uint32_t cp) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04X", cp);
        return buf;
    }

private:
    FT_Library lib_ = nullptr;
    std::map<std::string, FT_Face> faces_;
};

// Paints a text mask into a picture at (x, y) (top left of the mask's frame).
inline void paintMask(Image& img, const std::vector<float>& m, int mw, int mh, int x, int y, const Paint& p,
                      float opacity = 1) {
    for (int j = 0; j < mh; ++j)
        for (int i = 0; i < mw; ++i) {
            int tx = x + i, ty = y + j;
            if (!img.inside(tx, ty)) continue;
            float cov = m[static_cast<size_t>(j) * mw + i];
            if (cov > 0) blend(img, tx, ty, p(tx + 0.5f, ty + 0.5f), cov * opacity);
        }
}

// Writes straight 8-bit RGBA. Large smooth gradients get a fixed, position-hashed dither of
// under one level so they do not band; it is the same on every run.
inline bool savePng(const Image& img, const std::string& path, bool dither = false) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, img.w, img.h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    for (int y = 0; y < img.h; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < img.w; ++x) {
            const float* p = img.at(x, y);
            float a = clamp01(p[3]);
            uint8_t* o = row + x * 4;
            if (a <= 0.5f / 255) {
                o[0] = o[1] = o[2] = o[3] = 0;
                continue;
            }
            float off = dither ? hashf(x, y, 77) - 0.5f : 0;
            for (int c = 0; c < 3; ++c)
                o[c] = static_cast<uint8_t>(std::clamp(std::floor(clamp01(p[c] / a) * 255 + 0.5f + off), 0.0f, 255.0f));
            o[3] = static_cast<uint8_t>(std::floor(a * 255 + 0.5f));
        }
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

inline bool loadPng(const std::string& path, Image& out) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return false;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return false;
    out = Image(s->w, s->h);
    for (int y = 0; y < s->h; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            float a = row[x * 4 + 3] / 255.0f;
            float* p = out.at(x, y);
            for (int c = 0; c < 3; ++c) p[c] = row[x * 4 + c] / 255.0f * a;
            p[3] = a;
        }
    }
    SDL_FreeSurface(s);
    return true;
}

}  // namespace art
