/*
 * Turns a marked-up UTF-8 string into positioned lines of single-colour runs. LayoutText has Parse
 * split the text into code points tagged with a colour index, asks the font for each advance, then
 * cuts every paragraph into lines greedily, using the CanBreakBefore rules. Each finished line is
 * re-encoded to UTF-8 and measured run by run. Alignment comes last, because it needs the width of
 * the widest line.
 */
#include "engine/render/TextLayout.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "engine/render/Fonts.h"

namespace {

struct Glyph {
    char32_t cp;
    int color;
    int advance = 0;
};

bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

// Covers kana, Hangul syllables and full-width forms besides the Chinese ideographs, so those
// scripts also wrap between characters.
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Closing punctuation stays on the line of the character before it.
bool NoBreakBefore(char32_t c) {
    static constexpr char32_t set[] = {0xFF0C, 0x3002, 0xFF01, 0xFF1F, 0x3001, 0xFF1B, 0xFF1A, 0xFF09, 0x300B,
                                       0x300D, 0x300F, 0x3011, 0x2026, 0xFF0E, 0x201D, 0x2019, ',',    '.',
                                       '!',    '?',    ';',    ':',    ')',    ']',    '%'};
    return std::find(std::begin(set), std::end(set), c) != std::end(set);
}

// Opening punctuation stays with the character after it.
bool NoBreakAfter(char32_t c) {
    static constexpr char32_t set[] = {0xFF08, 0x300A, 0x300C, 0x300E, 0x3010, 0x201C, 0x2018, '(', '['};
    return std::find(std::begin(set), std::end(set), c) != std::end(set);
}

// The order of the tests matters: after a space a break is allowed even before closing
// punctuation, and the punctuation rules then overrule the CJK one. Two Latin letters never give a
// break.
bool CanBreakBefore(char32_t prev, char32_t cur) {
    if (IsSpace(prev)) return true;
    if (NoBreakBefore(cur) || NoBreakAfter(prev)) return false;
    return IsCjk(cur) || IsCjk(prev);
}

std::optional<Color> ParseColor(std::string_view v) {
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        v.remove_prefix(1);
        if (v.size() != 6 && v.size() != 8) return std::nullopt;
        uint32_t n = 0;
        for (char ch : v) {
            int d = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0'
                    : (ch >= 'a' && ch <= 'f')                   ? ch - 'a' + 10
                    : (ch >= 'A' && ch <= 'F')                   ? ch - 'A' + 10
                                                                 : -1;
            if (d < 0) return std::nullopt;
            n = n * 16 + static_cast<uint32_t>(d);
        }
        if (v.size() == 6) return Color::FromRGB(n);
        // Eight digits carry alpha in the low byte: #FF000080 gives the colour 0xFF0000 and an
        // alpha of 128 / 255, about 0.5.
        return Color::FromRGB(n >> 8, (n & 0xFF) / 255.0f);
    }
    struct Named {
        const char* name;
        Color c;
    };
    static const Named names[] = {{"red", Color::red()},        {"green", Color::green()},
                                  {"blue", {0, 0, 1, 1}},       {"white", Color::white()},
                                  {"black", Color::black()},    {"yellow", {1, 0.92f, 0.016f, 1}},
                                  {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}}};
    // Names match exactly, in lower case; with another spelling the caller keeps the tag as
    // visible text.
    for (auto& n : names)
        if (v == n.name) return n.c;
    return std::nullopt;
}

// Splits the text into code points with their colour; tags that are not colour tags stay text.
std::vector<Glyph> Parse(std::string_view text, bool rich, std::vector<Color>& colors) {
    std::vector<Glyph> out;
    // Indices into colors of the tags still open, so closing a tag returns to the enclosing
    // colour. In "<color=red>a<color=blue>b</color>c</color>" a and c get 0 and b gets 1.
    std::vector<int> stack;
    std::size_t i = 0;
    while (i < text.size()) {
        if (rich && text[i] == '<') {
            std::size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                if (tag == "/color") {
                    // A closing tag with nothing open is still swallowed, not shown.
                    if (!stack.empty()) stack.pop_back();
                    i = close + 1;
                    continue;
                }
                if (tag.substr(0, 6) == "color=") {
                    if (auto c = ParseColor(tag.substr(6))) {
                        // Every opening tag adds an entry, even for a colour already listed, so
                        // two red spans have different indices.
                        colors.push_back(*c);
                        stack.push_back(static_cast<int>(colors.size()) - 1);
                        i = close + 1;
                        continue;
                    }
                }
            }
        }
        char32_t cp = NextCodePoint(text, i);
        // Dropping '\r' makes "\r\n" a single line break.
        if (cp == '\r') continue;
        out.push_back({cp, stack.empty() ? -1 : stack.back()});
    }
    return out;
}

}  // namespace

// Needs i < s.size(). A failure advances by one byte, never by the announced length, so the
// caller's loop always moves on and decoding resumes at the next valid lead byte.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    // The lead byte's high bits give the length; 0 marks a continuation byte or an impossible
    // lead. A three-byte sequence cut after two bytes therefore yields U+FFFD twice.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        unsigned char cc = byte(i + k);
        if ((cc >> 6) != 2) {
            ++i;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: E4 BD A0 starts as 4, becomes 0x13D and ends as
        // 0x4F60.
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += len;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

TextLayout LayoutText(std::string_view text, const TextStyle& style) {
    TextLayout layout;
    TTF_Font* font = Fonts::Get(style.pixelSize);
    if (!font || text.empty()) return layout;

    std::vector<Glyph> glyphs = Parse(text, style.richText, layout.colors);
    for (Glyph& g : glyphs) {
        if (g.cp == '\n') continue;
        int minx, maxx, miny, maxy, adv = 0;
        // A glyph whose metrics cannot be read keeps an advance of 0 and takes no room when
        // wrapping.
        if (TTF_GlyphMetrics32(font, static_cast<Uint32>(g.cp), &minx, &maxx, &miny, &maxy, &adv) == 0)
            g.advance = adv;
    }

    layout.fontHeight = TTF_FontHeight(font);
    layout.lineAdvance =
        std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(font) * style.lineSpacing)));

    // Appends glyphs a up to, but not including, b as one line. Trailing spaces go before
    // measuring, so they do not shift centred or right-aligned lines; an empty range still adds an
    // empty line.
    auto emit = [&](std::size_t a, std::size_t b) {
        while (b > a && IsSpace(glyphs[b - 1].cp)) --b;
        TextLine line;
        std::size_t k = a;
        while (k < b) {
            TextRun run;
            run.colorIndex = glyphs[k].color;
            while (k < b && glyphs[k].color == run.colorIndex) AppendUtf8(run.utf8, glyphs[k++].cp);
            int w = 0, h = 0;
            // The run is measured as a whole, so its width can differ a little from the sum of
            // advances used for wrapping, for instance through kerning.
            TTF_SizeUTF8(font, run.utf8.c_str(), &w, &h);
            run.x = line.width;
            run.width = w;
            line.width += w;
            line.runs.push_back(std::move(run));
        }
        layout.lines.push_back(std::move(line));
    };

    std::size_t n = glyphs.size();
    std::size_t para = 0;
    // Running up to and including n gives a text that ends in '\n' its last, empty line, and a
    // text of nothing but tags one empty line.
    while (para <= n) {
        std::size_t end = para;
        while (end < n && glyphs[end].cp != '\n') ++end;
        if (style.wrapWidth <= 0) {
            emit(para, end);
        } else {
            std::size_t lineStart = para;
            std::size_t lastBreak = 0;
            bool haveBreak = false;
            int width = 0;
            for (std::size_t i = para; i < end; ++i) {
                if (i > lineStart && CanBreakBefore(glyphs[i - 1].cp, glyphs[i].cp)) {
                    lastBreak = i;
                    haveBreak = true;
                }
                int w = glyphs[i].advance;
                // Spaces never start a new line; they may hang over the edge and emit trims them.
                // The first glyph of a line is always accepted, so one wider than wrapWidth cannot
                // stall the loop.
                if (width + w > style.wrapWidth && i > lineStart && !IsSpace(glyphs[i].cp)) {
                    // Without a break opportunity the word is cut before glyph i. With advances of
                    // 10 and a width of 50, "aaa bbb" overflows at the second b and breaks before
                    // the first.
                    std::size_t brk = haveBreak && lastBreak > lineStart ? lastBreak : i;
                    emit(lineStart, brk);
                    lineStart = brk;
                    while (lineStart < i && IsSpace(glyphs[lineStart].cp)) ++lineStart;
                    // Nothing is lost here: lastBreak was the latest opportunity, so the glyphs
                    // carried over contain no other.
                    haveBreak = false;
                    width = 0;
                    // Glyphs from the new start through i have already been passed, so their
                    // widths are added up again; in the example that is 20.
                    for (std::size_t k = lineStart; k <= i; ++k) width += glyphs[k].advance;
                } else {
                    width += w;
                }
            }
            emit(lineStart, end);
        }
        para = end + 1;
    }

    for (auto& l : layout.lines) layout.width = std::max(layout.width, l.width);
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        TextLine& l = layout.lines[i];
        l.y = static_cast<int>(i) * layout.lineAdvance;
        // Lines align within the widest line, not within wrapWidth: a 60 pixel line in a 100 pixel
        // block at 0.5 starts at 20.
        l.x = static_cast<int>(std::lround((layout.width - l.width) * Mathf::Clamp01(style.alignX)));
    }
    // The last line counts with the font's height instead of the advance: three lines at 40 with a
    // height of 36 make 116.
    if (!layout.lines.empty())
        layout.height = static_cast<int>(layout.lines.size() - 1) * layout.lineAdvance + layout.fontHeight;
    return layout;
}
