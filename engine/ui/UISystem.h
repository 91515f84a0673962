#pragma once
// The UI of one Engine: its enabled canvases and layout groups, the walk over every drawn graphic
// in drawing order (used by the renderer and the ray casts alike), and the per-frame layout pass
// (FramePhase::AfterLate, which also ages the text cache).
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

class Canvas;
class Engine;
class GameObject;
class Graphic;
class LayoutGroup;

// One graphic as the walk meets it. Screen coordinates have y up.
struct DrawnGraphic {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;  // the root canvas it is drawn in
    Vector2 scale;             // screen = local * scale + offset, per axis
    Vector2 offset;
    Rect screenRect;  // its rectangle on screen
    Rect clip;        // the canvas's area, narrowed by the rect masks above
    float alpha = 1;  // the canvas groups' alpha
    bool blocksRaycasts = true;
    float pixelsPerUnit = 1;  // the canvas's scale factor
};

class UISystem {
public:
    explicit UISystem(Engine& engine);
    ~UISystem();
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;

    // The UI of Engine::Current().
    static UISystem& Current();

    void AddCanvas(Canvas* c);
    void RemoveCanvas(Canvas* c);
    // Enabled root canvases, bottom first.
    std::vector<Canvas*> RootCanvasesInDrawOrder() const;

    void AddLayoutGroup(LayoutGroup* g);
    void RemoveLayoutGroup(LayoutGroup* g);
    // Sizes the root canvases and applies every layout group (deepest first). Runs every frame;
    // call it directly to see a layout before the frame ends.
    void UpdateLayout();

    // Visits every enabled graphic on an active object under an enabled canvas, in drawing order.
    void Walk(const std::function<void(const DrawnGraphic&)>& visit) const;

private:
    struct NodeState;
    struct CanvasFrame;
    void WalkNode(GameObject* go, const NodeState& parent, const CanvasFrame& frame,
                  const std::function<void(const DrawnGraphic&)>& visit) const;

    Engine& engine_;
    int layoutHook_ = 0;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Ref<LayoutGroup>> layoutGroups_;
};
