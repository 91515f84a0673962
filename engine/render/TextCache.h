#pragma once
// Texts laid out and rasterised once and kept while they are in use: white glyphs on transparent
// surfaces (the vertex colour tints them), one layer per colour of the rich text, and an outline
// layer when asked for. Entries unused for a few seconds of frames are freed.
#include <optional>
#include <string>
#include <vector>

#include "engine/render/TextLayout.h"
#include "engine/render/Texture.h"

struct TextLayer {
    TextureRef texture;
    int colorIndex = -1;        // as TextRun::colorIndex
    int x = 0, y = 0;           // top left relative to the block, pixels, y down
    int width = 0, height = 0;  // pixels
};

struct TextImage {
    int width = 0, height = 0;  // the laid-out block, pixels
    std::vector<TextLayer> layers;
    std::optional<TextLayer> outline;
    std::vector<Color> colors;
};

namespace TextCache {

const TextLayout& Layout(const std::string& text, const TextStyle& style);
const TextImage& Image(const std::string& text, const TextStyle& style);
// Called once per drawn frame; frees what has not been used for a while.
void EndFrame();
void Clear();
std::size_t size();

}  // namespace TextCache
