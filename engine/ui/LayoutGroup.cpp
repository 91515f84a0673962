/*
 * Registers layout components with the UI system while they are enabled and positions their active
 * children when SetLayoutNow runs. Both layouts take the same path: gather the children, add up
 * the height they need, let FitHeight resize the object, then place each child from the top left
 * with y growing downwards. The rectangle's height is read again after FitHeight, because the
 * alignment shares out only the space still left over.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldBinder.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UISystem.h"

namespace {
// Treats the anchor value as a cell in a table three columns wide: 5 is column 2, which gives 1.0,
// the right edge.
float AlignX(TextAnchor a) {
    return static_cast<int>(a) % 3 * 0.5f;
}
// The integer division comes first and yields the row: 7 / 3 is 2, which gives 1.0, the bottom.
float AlignDown(TextAnchor a) {
    return static_cast<int>(a) / 3 * 0.5f;
}
}  // namespace

void LayoutGroup::OnEnable() {
    UISystem::Current().AddLayoutGroup(this);
}
void LayoutGroup::OnDisable() {
    UISystem::Current().RemoveLayoutGroup(this);
}

std::vector<RectTransform*> LayoutGroup::ActiveChildren() const {
    std::vector<RectTransform*> out;
    for (auto& ch : gameObject()->children())
        if (ch->activeSelf() && !ch->IsDestroying()) out.push_back(&ch->transform());
    return out;
}

// With both anchors on the parent's top-left corner, the size delta is the size itself and the
// anchored position is the pivot's distance from that corner. The y is negated because rectangles
// have y up. For x 10, y 20, w 100, h 40 and a centred pivot the position is (60, -40).
void LayoutGroup::PlaceChild(RectTransform& child, float x, float y, float w, float h) const {
    Vector2 pivot = child.pivot();
    child.SetAnchors({0, 1}, {0, 1});
    child.SetSizeDelta({w, h});
    child.SetAnchoredPosition({x + w * pivot.x, -(y + h * (1 - pivot.y))});
}

void LayoutGroup::FitHeight(float h) {
    if (!fitToContents) return;
    RectTransform& rt = transform();
    rt.SetSize({rt.rect().width, std::max(0.0f, h)});
}

void LayoutGroup::BindFields(FieldBinder& b) {
    b.Field("paddingLeft", padding.left);
    b.Field("paddingRight", padding.right);
    b.Field("paddingTop", padding.top);
    b.Field("paddingBottom", padding.bottom);
    b.Field("childAlignment", childAlignment);
    b.Field("fitToContents", fitToContents);
}

void VerticalLayoutGroup::SetLayoutNow() {
    auto children = ActiveChildren();
    float inner = transform().rect().width - padding.left - padding.right;
    float total = padding.top + padding.bottom;
    for (std::size_t i = 0; i < children.size(); ++i)
        total += children[i]->rect().height + (i > 0 ? spacing : 0);
    FitHeight(total);
    // Children taller than the rectangle leave no slack, so they start at the top padding and run
    // over the bottom whatever the alignment.
    float y = padding.top + std::max(0.0f, transform().rect().height - total) * AlignDown(childAlignment);
    for (RectTransform* c : children) {
        Vector2 size = c->rect().size();
        float w = childControlWidth ? inner : size.x;
        PlaceChild(*c, padding.left + (inner - w) * AlignX(childAlignment), y, w, size.y);
        y += size.y + spacing;
    }
}

void VerticalLayoutGroup::BindFields(FieldBinder& b) {
    LayoutGroup::BindFields(b);
    b.Field("spacing", spacing);
    b.Field("childControlWidth", childControlWidth);
}

void GridLayoutGroup::SetLayoutNow() {
    auto children = ActiveChildren();
    float inner = transform().rect().width - padding.left - padding.right;
    // Adding one spacing to the width makes up for the last column having none after it: width
    // 320, cells 100 and spacing 10 give 330 / 110 = 3 columns. The lower limits keep one column
    // in a narrow rectangle and prevent a division by zero.
    int cols = constraintCount > 0
                   ? constraintCount
                   : std::max(1, static_cast<int>(std::floor((inner + spacing.x) /
                                                             std::max(1.0f, cellSize.x + spacing.x))));
    int n = static_cast<int>(children.size());
    int rows = n > 0 ? (n + cols - 1) / cols : 0;
    // A lone, partly filled row is aligned by the columns it occupies, so 2 children in 4 columns
    // are centred as a pair. A short last row under full ones still starts at x0.
    int usedCols = std::min(cols, std::max(n, 1));
    float gridW = usedCols * cellSize.x + (usedCols - 1) * spacing.x;
    float gridH = rows > 0 ? rows * cellSize.y + (rows - 1) * spacing.y : 0;
    float total = padding.top + gridH + padding.bottom;
    FitHeight(total);
    float x0 = padding.left + (inner - gridW) * AlignX(childAlignment);
    float y0 = padding.top + std::max(0.0f, transform().rect().height - total) * AlignDown(childAlignment);
    for (int i = 0; i < n; ++i) {
        int col = i % cols, row = i / cols;
        PlaceChild(*children[i], x0 + col * (cellSize.x + spacing.x), y0 + row * (cellSize.y + spacing.y),
                   cellSize.x, cellSize.y);
    }
}

void GridLayoutGroup::BindFields(FieldBinder& b) {
    LayoutGroup::BindFields(b);
    b.Field("cellSize", cellSize);
    b.Field("spacing", spacing);
    b.Field("constraintCount", constraintCount);
}
