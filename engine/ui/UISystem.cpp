/*
 * Keeps the registered canvases and layout groups and turns the object tree into a flat sequence
 * of drawn graphics. After each frame's late phase a hook sizes the root canvases, runs the layout
 * groups and ages the text cache. Walk goes through the root canvases in sorting order and
 * descends depth first, so a parent is visited before its children and earlier siblings before
 * later ones. Position, scale, alpha, ray blocking and clip are handed down by value, so one
 * branch cannot affect another.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cassert>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/TextCache.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"

namespace {

// Rectangles that do not overlap give a size of zero, never a negative one, so nested masks can go
// on intersecting the result.
Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// What a component is to the walk, found once per class: the walk meets every component of the
// UI on every frame and every ray cast, and a failing cast costs far more than a look-up.
enum class Kind : uint8_t { Other, Graphic, Group, Mask };

// The key is the object's dynamic type, so each concrete class pays for the casts once. The order
// of the casts decides for a class that would match several kinds: group before mask before
// graphic. WalkNode relies on the answer for its static casts.
Kind KindOf(Component* c) {
    static std::unordered_map<const std::type_info*, Kind> kinds;
    const std::type_info* type = &typeid(*c);
    if (auto it = kinds.find(type); it != kinds.end()) return it->second;
    Kind k = dynamic_cast<CanvasGroup*>(c) ? Kind::Group
             : dynamic_cast<RectMask*>(c)  ? Kind::Mask
             : dynamic_cast<Graphic*>(c)   ? Kind::Graphic
                                           : Kind::Other;
    kinds.emplace(type, k);
    return k;
}

// Counts the object itself, so an object without a parent has depth 1.
int Depth(const GameObject* g) {
    int d = 0;
    for (; g; g = g->parent()) ++d;
    return d;
}

}  // namespace

// What a node passes down to its children: its accumulated place and scale, and the combined
// effect of the groups and masks met so far.
struct UISystem::NodeState {
    Vector3 worldPos;
    Vector3 lossy;
    float alpha = 1;
    bool blocks = true;
    Rect clip;
};

// Values of the root canvas that stay the same for its whole walk, read once so that nodes need
// not ask for them again.
struct UISystem::CanvasFrame {
    Canvas* canvas;
    Vector3 position, lossy;
    float scale;
    Vector2 center;
};

UISystem::UISystem(Engine& engine) : engine_(engine) {
    layoutHook_ = engine_.AddHook(FramePhase::AfterLate, [this] {
        UpdateLayout();
        TextCache::EndFrame();  // texts unused for a while are freed
    });
}

UISystem::~UISystem() = default;  // the engine (and its hooks) goes with it

UISystem& UISystem::Current() {
    Engine* e = Engine::Current();
    assert(e && "no Engine exists");
    return e->Service<UISystem>();
}

// Adding a canvas twice keeps one entry, so that its graphics are not walked twice.
void UISystem::AddCanvas(Canvas* c) {
    for (auto& r : canvases_)
        if (r.get() == c) return;
    canvases_.emplace_back(c);
}

void UISystem::RemoveCanvas(Canvas* c) {
    // Entries whose object no longer resolves are swept out at the same time.
    std::erase_if(canvases_, [c](const Ref<Canvas>& r) { return r.get() == c || !r.get(); });
}

std::vector<Canvas*> UISystem::RootCanvasesInDrawOrder() const {
    std::vector<Canvas*> out;
    for (auto& r : canvases_)
        if (Canvas* c = r.get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    // The stable sort leaves canvases of equal sorting order in the order they were added.
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
    return out;
}

void UISystem::AddLayoutGroup(LayoutGroup* g) {
    for (auto& r : layoutGroups_)
        if (r.get() == g) return;
    layoutGroups_.emplace_back(g);
}

void UISystem::RemoveLayoutGroup(LayoutGroup* g) {
    std::erase_if(layoutGroups_, [g](const Ref<LayoutGroup>& r) { return r.get() == g || !r.get(); });
}

void UISystem::UpdateLayout() {
    // The root canvases get their size first, so that the groups below them are laid out against
    // current rectangles.
    for (Canvas* c : RootCanvasesInDrawOrder()) c->DriveRect();
    std::vector<std::pair<int, LayoutGroup*>> groups;
    for (auto& r : layoutGroups_)
        if (LayoutGroup* g = r.get(); g && g->isActiveAndEnabled())
            groups.emplace_back(Depth(g->gameObject()), g);
    // Children first, so that a group that fits its content is sized before its parent places it.
    std::stable_sort(groups.begin(), groups.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (auto& [d, g] : groups) g->SetLayoutNow();
}

void UISystem::Walk(const std::function<void(const DrawnGraphic&)>& visit) const {
    for (Canvas* canvas : RootCanvasesInDrawOrder()) {
        const RectTransform& crt = canvas->transform();
        CanvasFrame frame{canvas, crt.position(), crt.lossyScale(), canvas->scaleFactor(),
                          canvas->pixelRect().center()};
        // WalkNode divides by the canvas's x and y scale, so a canvas scaled to zero on either
        // axis is skipped.
        if (frame.lossy.x == 0 || frame.lossy.y == 0) continue;
        NodeState root;
        root.clip = canvas->pixelRect();
        WalkNode(canvas->gameObject(), root, frame, visit);
    }
}

void UISystem::WalkNode(GameObject* go, const NodeState& parent, const CanvasFrame& frame,
                        const std::function<void(const DrawnGraphic&)>& visit) const {
    // Returning here drops the whole subtree, not just this object.
    if (!go->activeInHierarchy() || go->IsDestroying()) return;
    RectTransform& rt = go->transform();
    NodeState st = parent;
    // The root starts from its real world values. Below it, places are built up from local
    // position and scale alone, so rotation plays no part.
    if (frame.canvas->gameObject() == go) {
        st.worldPos = frame.position;
        st.lossy = frame.lossy;
    } else {
        st.worldPos = parent.worldPos + rt.localPosition().Scale(parent.lossy);
        st.lossy = parent.lossy.Scale(rt.localScale());
    }

    RectMask* mask = nullptr;
    bool graphics = false;
    for (auto& c : go->components()) {
        if (c->IsDestroying()) continue;
        switch (KindOf(c.get())) {
            case Kind::Group: {
                auto* g = static_cast<CanvasGroup*>(c.get());
                if (!g->enabled()) break;
                // An ignoring group replaces what was inherited: under a parent alpha of 0.5, a
                // group alpha of 0.8 gives 0.8 instead of 0.4. With several groups on one object,
                // they apply in component order.
                if (g->ignoreParentGroups()) {
                    st.alpha = g->alpha();
                    st.blocks = g->blocksRaycasts();
                } else {
                    st.alpha *= g->alpha();
                    st.blocks = st.blocks && g->blocksRaycasts();
                }
                break;
            }
            case Kind::Mask:
                // Only the first mask on an object counts, and whether it is enabled is checked
                // further down.
                if (!mask) mask = static_cast<RectMask*>(c.get());
                break;
            case Kind::Graphic:
                graphics = true;
                break;
            case Kind::Other:
                break;
        }
    }

    // local -> screen: through world space into the root canvas's units, then onto the screen.
    const Vector3 cpos = frame.position, clossy = frame.lossy;
    const float s = frame.scale;
    const Vector2 center = frame.center;
    DrawnGraphic d;
    d.canvas = frame.canvas;
    // With a canvas scale of 2, a node scale of 1 and a scale factor of 1.5, the result is 1 / 2 *
    // 1.5 = 0.75. If the canvas lies at x 0 with its centre on pixel 960, world x 100 lands on 960
    // + 100 / 2 * 1.5 = 1035.
    d.scale = {st.lossy.x / clossy.x * s, st.lossy.y / clossy.y * s};
    d.offset = {center.x + (st.worldPos.x - cpos.x) / clossy.x * s,
                center.y + (st.worldPos.y - cpos.y) / clossy.y * s};
    Rect r = rt.rect();
    float x0 = r.x * d.scale.x + d.offset.x, x1 = (r.x + r.width) * d.scale.x + d.offset.x;
    float y0 = r.y * d.scale.y + d.offset.y, y1 = (r.y + r.height) * d.scale.y + d.offset.y;
    // A negative scale swaps the edges, so minimum and absolute value keep the size from going
    // negative.
    d.screenRect = {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};

    // The clip is narrowed before it is copied into d, so a mask also clips the graphics on its
    // own object.
    if (mask && mask->enabled()) st.clip = Intersect(st.clip, d.screenRect);
    d.clip = st.clip;
    d.alpha = st.alpha;
    d.blocksRaycasts = st.blocks;
    d.pixelsPerUnit = s;

    // A second pass, because a group or mask listed after a graphic on the same object must still
    // affect it. The graphics share d and differ only in the graphic pointer.
    if (graphics)
        for (auto& c : go->components()) {
            if (c->IsDestroying() || KindOf(c.get()) != Kind::Graphic) continue;
            auto* g = static_cast<Graphic*>(c.get());
            if (!g->enabled()) continue;
            d.graphic = g;
            visit(d);
        }
    // A callback may have changed the tree; walk the children present now by index.
    for (int i = 0; i < go->childCount(); ++i) WalkNode(go->GetChild(i), st, frame, visit);
}
