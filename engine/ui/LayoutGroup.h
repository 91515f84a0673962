#pragma once
// Places the active children of an object (list and grid cells): inside its padding, from its
// top left, by the child alignment. With fitToContents the object's own height follows the
// children (what a scroll list's content needs). Applied every frame in the UI's layout pass.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Text.h"

class RectTransform;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool fitToContents = false;

    virtual void SetLayoutNow() = 0;
    void BindFields(FieldBinder& b) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

    std::vector<RectTransform*> ActiveChildren() const;
    // Puts a child of width w and height h with its top-left corner at (x, y) from the top left
    // of this rectangle (y downwards); the child keeps its pivot and scale.
    void PlaceChild(RectTransform& child, float x, float y, float w, float h) const;
    // Grows or shrinks this rectangle's height to h when fitToContents is set.
    void FitHeight(float h);
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = true;  // children get the inner width; otherwise they keep theirs

    void SetLayoutNow() override;
    void BindFields(FieldBinder& b) override;
};

class GridLayoutGroup : public LayoutGroup {
public:
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    int constraintCount = 0;  // columns; 0: as many as fit the width

    void SetLayoutNow() override;
    void BindFields(FieldBinder& b) override;
};
