#pragma once
// Lays a UTF-8 text out into lines at one pixel size: explicit line breaks, wrapping at a width
// (between words, and between Chinese characters except before closing punctuation), line
// spacing, and the rich-text colour tags <color=#RRGGBB>..</color> (also #RRGGBBAA and a few
// colour names). All sizes are pixels of the font at that size; y grows downwards from the top
// of the block.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

struct TextStyle {
    int pixelSize = 32;
    int wrapWidth = 0;  // 0: lines break only at '\n'
    float lineSpacing = 1;
    bool richText = true;
    float alignX = 0;  // where each line sits in the block: 0 left, 0.5 centre, 1 right
    int outline = 0;   // pixels of the outline drawn around the glyphs (0: none)
    bool operator==(const TextStyle&) const = default;
};

struct TextRun {
    std::string utf8;
    int colorIndex = -1;  // -1: the text's own colour, else an index into TextLayout::colors
    int x = 0;            // from the start of the line
    int width = 0;
};

struct TextLine {
    std::vector<TextRun> runs;
    int x = 0, y = 0;  // top left of the line in the block
    int width = 0;
};

struct TextLayout {
    std::vector<TextLine> lines;
    std::vector<Color> colors;  // colours of the tags, by colorIndex
    int width = 0, height = 0;  // the block
    int lineAdvance = 0;        // from one line's top to the next
    int fontHeight = 0;
};

// Empty when the font is missing.
TextLayout LayoutText(std::string_view text, const TextStyle& style);

// Decodes one code point at i (invalid bytes give U+FFFD) and advances i.
char32_t NextCodePoint(std::string_view s, std::size_t& i);
void AppendUtf8(std::string& out, char32_t cp);
