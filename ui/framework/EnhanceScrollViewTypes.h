#pragma once
// What the vertical and horizontal carousels share: their class families, the axis they lay
// their items out along, and the fields whose names follow the axis (cellHeight / cellWidth,
// curVerticalValue / curHorizontalValue, ...). The logic is written once in the Basic* templates
// and instantiated for both axes.
#include <string>

#include "engine/core/FieldBinder.h"
#include "engine/core/Math.h"
#include "framework/BindableProperty.h"

class VEnhanceScrollView;
class VEnhanceItem;
class VMyUIEnhanceItem;
class VDragEnhanceView;
class VUDragEnhanceView;
class VEnhanceScrollViewDragController;

class EnhanceScrollView;
class EnhanceItem;
class MyUIEnhanceItem;
class DragEnhanceView;
class UDragEnhanceView;
class EnhanceScrollViewDragController;

// Where a carousel's drags come from: ray casts onto world objects, or the UI's pointer events.
enum class EnhanceInputSystemType { WorldInput = 0, UIEventInput = 1 };
FOODSTALL_ENUM_NAMES(EnhanceInputSystemType, "WorldInput", "UIEventInput");

// Our engine has no physics layers: the layer "UI" stands for the objects drawn by the UI canvas
// that serves as the carousel's camera, and no other layer exists.
namespace EnhanceLayers {
inline constexpr int UI = 5;
// The mask of a layer by name (0 for a layer that does not exist).
inline int MaskOf(const std::string& layerName) {
    return layerName == "UI" ? 1 << UI : 0;
}
}  // namespace EnhanceLayers

class VerticalEnhanceFields {
  public:
    float cellHeight = 10;
    float xFixedPositionValue = 0;
    BindableProperty<float> curVerticalValue{0.0f};

  protected:
    void BindAxisFields(FieldBinder& b) {
        b.Field("cellHeight", cellHeight);
        b.Field("xFixedPositionValue", xFixedPositionValue);
    }
    // The shared logic reads the axis's fields through these.
    float& CellSize() { return cellHeight; }
    float& TotalSize() { return totalVerticalHeight; }
    float& FixedPositionValue() { return xFixedPositionValue; }
    float& OriginValue() { return originVerticalValue; }
    BindableProperty<float>& CurValue() { return curVerticalValue; }
    float& TmpValue() { return tmpVertical; }

    float totalVerticalHeight = 500;
    float originVerticalValue = 0.1f;
    float tmpVertical = 0;
};

class HorizontalEnhanceFields {
  public:
    float cellWidth = 10;
    float yFixedPositionValue = 0;
    BindableProperty<float> curHorizontalValue{0.0f};

  protected:
    void BindAxisFields(FieldBinder& b) {
        b.Field("cellWidth", cellWidth);
        b.Field("yFixedPositionValue", yFixedPositionValue);
    }
    float& CellSize() { return cellWidth; }
    float& TotalSize() { return totalHorizontalWidth; }
    float& FixedPositionValue() { return yFixedPositionValue; }
    float& OriginValue() { return originHorizontalValue; }
    BindableProperty<float>& CurValue() { return curHorizontalValue; }
    float& TmpValue() { return tmpHorizontal; }

    float totalHorizontalWidth = 500;
    float originHorizontalValue = 0.1f;
    float tmpHorizontal = 0;
};

struct VerticalEnhance {
    using View = VEnhanceScrollView;
    using Item = VEnhanceItem;
    using UIItem = VMyUIEnhanceItem;
    using DragView = VDragEnhanceView;
    using UDragView = VUDragEnhanceView;
    using DragController = VEnhanceScrollViewDragController;
    using Fields = VerticalEnhanceFields;

    // The coordinate items move along.
    static float Along(Vector2 v) { return v.y; }
    static float Along(Vector3 v) { return v.y; }
    // An item's local position: `along` on the axis, the fixed value across it, z = 1.
    static Vector3 Place(float along, float fixed) { return {fixed, along, 1}; }
    static Vector3 Shift(float by) { return {0, by, 0}; }
};

struct HorizontalEnhance {
    using View = EnhanceScrollView;
    using Item = EnhanceItem;
    using UIItem = MyUIEnhanceItem;
    using DragView = DragEnhanceView;
    using UDragView = UDragEnhanceView;
    using DragController = EnhanceScrollViewDragController;
    using Fields = HorizontalEnhanceFields;

    static float Along(Vector2 v) { return v.x; }
    static float Along(Vector3 v) { return v.x; }
    static Vector3 Place(float along, float fixed) { return {along, fixed, 1}; }
    static Vector3 Shift(float by) { return {by, 0, 0}; }
};
