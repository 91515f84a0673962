#pragma once
// The UI's font: WenQuanYi Micro Hei (Chinese and Latin), located through FontLookup (fontconfig;
// in the browser, the fonts shipped in the page's data) and opened with SDL_ttf at each pixel size
// the texts need. Without the font, texts draw and measure nothing and one error line names the
// missing font.
#include <filesystem>
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace Fonts {

inline constexpr const char* kDefaultFamily = "WenQuanYi Micro Hei";

// Whether the font can be used; the first failed lookup logs the error.
bool Available();
// The font file found, or empty.
std::string FilePath();
// The font at that pixel size, drawn with an outline of `outline` pixels (0: plain); null when
// the font is missing.
TTF_Font* Get(int pixelSize, int outline = 0);
// Another family (tests of the missing-font path); closes every opened font.
void SetFamily(const std::string& family);
// Fonts in this folder count as installed (a game installed with its own copy of the font);
// a folder that does not exist is ignored.
void AddFontFolder(const std::filesystem::path& folder);
// Back to the system's fonts only.
void ClearFontFolders();
// Closes every opened font.
void Shutdown();

}  // namespace Fonts
