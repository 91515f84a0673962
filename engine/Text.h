#pragma once
// A text element: its string and colour. This is the data part only; the UI toolkit's text with
// font, layout and drawing replaces this file.
#include <string>
#include <utility>

#include "engine/Component.h"
#include "engine/FieldBinder.h"
#include "engine/Math.h"

class Text : public Component {
  public:
    const std::string& text() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }
    Color color() const { return color_; }
    virtual void SetColor(Color c) { color_ = c; }

    void BindFields(FieldBinder& b) override {
        b.Field("color", color_);
        b.Field("text", text_);
    }

  private:
    std::string text_;
    Color color_ = Color::white();
};
