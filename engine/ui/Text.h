#pragma once
// A UTF-8 text (Chinese included) in the UI font: size in canvas units, colour, one of nine
// alignments in its rectangle, wrapping at the rectangle's width or overflowing it, line
// spacing, rich-text colour tags <color=#RRGGBB>..</color>, and an optional outline or drop
// shadow that keeps it readable on busy backgrounds. Lines that do not fit vertically overflow.
// Glyphs are rasterised at the screen's pixel size and cached (TextCache).
#include <string>

#include "engine/core/FieldBinder.h"
#include "engine/ui/Graphic.h"

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class TextEffect { None, Outline, Shadow };

FOODSTALL_ENUM_NAMES(TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                     "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight");
FOODSTALL_ENUM_NAMES(HorizontalWrapMode, "Wrap", "Overflow");
FOODSTALL_ENUM_NAMES(TextEffect, "None", "Outline", "Shadow");

struct TextStyle;

class Text : public Graphic {
public:
    Text();

    const std::string& text() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }
    int fontSize() const { return fontSize_; }
    void SetFontSize(int s) { fontSize_ = s > 0 ? s : 1; }
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { alignment_ = a; }
    HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
    void SetHorizontalOverflow(HorizontalWrapMode m) { horizontalOverflow_ = m; }
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s) { lineSpacing_ = s; }
    bool supportRichText() const { return richText_; }
    void SetSupportRichText(bool v) { richText_ = v; }
    TextEffect effect() const { return effect_; }
    void SetEffect(TextEffect e) { effect_ = e; }
    Color effectColor() const { return effectColor_; }
    void SetEffectColor(Color c) { effectColor_ = c; }
    // Shadow offset in canvas units; the outline is |x| thick.
    Vector2 effectDistance() const { return effectDistance_; }
    void SetEffectDistance(Vector2 d) { effectDistance_ = d; }

    // The size the text needs, in canvas units: the widest line without wrapping, and the height
    // with wrapping at the rectangle's width when it wraps.
    float preferredWidth() const;
    float preferredHeight() const;
    // Width and height when wrapped at maxWidth (<= 0: no wrapping).
    Vector2 GetPreferredSize(float maxWidth) const;
    // Number of lines as drawn at the rectangle's width.
    int lineCount() const;

    void BindFields(FieldBinder& b) override;

protected:
    void OnBuildMesh(MeshBuilder& vh) override;

private:
    TextStyle MakeStyle(float pixelsPerUnit, float wrapWidthUnits) const;

    std::string text_;
    int fontSize_ = 32;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    float lineSpacing_ = 1;
    bool richText_ = true;
    TextEffect effect_ = TextEffect::None;
    Color effectColor_{0, 0, 0, 0.5f};
    Vector2 effectDistance_{2, -2};
};
