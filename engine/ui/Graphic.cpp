/*
 * Supplies the default look of a drawn component, its rectangle as one quad in its colour, and
 * prepares the mesh builder before a subclass adds geometry.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/FieldBinder.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

Canvas* Graphic::canvas() const {
    return gameObject() ? gameObject()->GetComponentInParent<Canvas>() : nullptr;
}

Rect Graphic::GetPixelAdjustedRect() const {
    return transform().rect();
}

void Graphic::BuildMesh(MeshBuilder& vh) {
    // Carried across Clear() so that OnBuildMesh sees the value the caller set.
    float ppu = vh.pixelsPerUnit();
    vh.Clear();
    vh.SetPixelsPerUnit(ppu);
    vh.SetTexture(mainTexture());
    OnBuildMesh(vh);
}

void Graphic::OnBuildMesh(MeshBuilder& vh) {
    Rect r = GetPixelAdjustedRect();
    vh.AddQuad(r.min(), r.max(), ToColor32(color_), {0, 0}, {1, 1});
}

void Graphic::BindFields(FieldBinder& b) {
    b.Field("color", color_);
    b.Field("raycastTarget", raycastTarget_);
}
