#pragma once
// Base of everything the UI draws: a colour, whether it takes part in ray casts, and the
// geometry it describes in its own local space (OnBuildMesh). A subclass with a custom mesh
// overrides OnBuildMesh (and mainTexture); the renderer calls BuildMesh every frame and
// applies the canvas groups' alpha and the button tint on top.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/MeshBuilder.h"

class Canvas;

class Graphic : public Component {
public:
    Color color() const { return color_; }
    virtual void SetColor(Color c) { color_ = c; }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool v) { raycastTarget_ = v; }
    // A multiplier on top of the colour, set by a button's transition so that it never fights
    // with colour animations.
    Color tint() const { return tint_; }
    void SetTint(Color c) { tint_ = c; }

    // The nearest canvas above (or on) this object, or null.
    Canvas* canvas() const;
    // The drawing rectangle in local space.
    Rect GetPixelAdjustedRect() const;

    // The texture the geometry samples unless OnBuildMesh switches textures.
    virtual TextureRef mainTexture() const { return {}; }
    // Clears vh, selects mainTexture() and fills in the geometry.
    void BuildMesh(MeshBuilder& vh);
    // Ray casts that reach the graphic's rectangle may still be refused by the shape.
    virtual bool IsRaycastLocationValid(Vector2 /*screenPoint*/) const { return true; }

    void BindFields(FieldBinder& b) override;

protected:
    // Default: the rectangle filled with the colour.
    virtual void OnBuildMesh(MeshBuilder& vh);

    Color color_ = Color::white();
    bool raycastTarget_ = true;
    Color tint_ = Color::white();
};
