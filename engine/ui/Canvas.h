#pragma once
// The root of a UI tree: a rectangle of the reference resolution (portrait 1280 x 2276 canvas
// units by default), shown uniformly scaled to fit the screen with bars on the free sides.
// Canvas units have y up and the origin at the centre of the canvas. Several canvases are drawn
// by sorting order (higher on top; equal orders in the order they were enabled). A canvas under
// another canvas is drawn as part of that one.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class Canvas : public Component {
public:
    static constexpr Vector2 kDefaultReferenceResolution{1280, 2276};

    Vector2 referenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(Vector2 r);
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    bool isRootCanvas() const;
    Canvas* rootCanvas();
    const Canvas* rootCanvas() const;

    // Screen pixels per canvas unit (the same on both axes).
    float scaleFactor() const;
    // The canvas's area on the screen (screen coordinates); outside it are the bars.
    Rect pixelRect() const;
    // Between screen coordinates and canvas units.
    Vector2 ScreenToCanvas(Vector2 screen) const;
    Vector2 CanvasToScreen(Vector2 canvasPoint) const;
    // Between screen coordinates and world space (through the canvas's transform).
    Vector3 ScreenToWorld(Vector2 screen) const;
    Vector2 WorldToScreen(Vector3 world) const;
    // The screen's safe area in canvas units, within the canvas.
    Rect SafeArea() const;

    // Sizes and centres the canvas's own rectangle (done every frame for root canvases).
    void DriveRect();

    void BindFields(FieldBinder& b) override;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Vector2 referenceResolution_ = kDefaultReferenceResolution;
    int sortingOrder_ = 0;
};
