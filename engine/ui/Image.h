#pragma once
// A sprite drawn into the rectangle: simple (stretched, optionally keeping the sprite's aspect),
// sliced (nine-patch from the sprite's border, with or without the centre) or filled
// (horizontally or vertically by a fill amount, from the left/bottom or from the right/top).
// Without a sprite it draws its colour. Subclasses can build their own mesh (OnBuildMesh)
// from the sprite data exposed here.
#include "engine/core/FieldBinder.h"
#include "engine/ui/Graphic.h"

struct Sprite;

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical };
    // Where a fill starts: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top.
    enum class OriginHorizontal { Left, Right };
    enum class OriginVertical { Bottom, Top };

    const Sprite* sprite() const { return sprite_; }
    void SetSprite(const Sprite* s) { sprite_ = s; }
    // Drawn instead of sprite() while set.
    const Sprite* overrideSprite() const { return overrideSprite_; }
    void SetOverrideSprite(const Sprite* s) { overrideSprite_ = s; }
    const Sprite* activeSprite() const { return overrideSprite_ ? overrideSprite_ : sprite_; }

    Type type() const { return type_; }
    void SetType(Type t) { type_ = t; }
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m) { fillMethod_ = m; }
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int o) { fillOrigin_ = o; }
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float f) { fillAmount_ = Mathf::Clamp01(f); }
    bool fillCenter() const { return fillCenter_; }
    void SetFillCenter(bool v) { fillCenter_ = v; }
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool v) { preserveAspect_ = v; }

    // Sprite pixels per canvas unit.
    float pixelsPerUnit() const;
    bool hasBorder() const;
    // Resizes the rectangle to the sprite's size in canvas units.
    void SetNativeSize();

    // Data of a sprite in texture space (0..1, origin bottom left): the outer rectangle
    // (uMin, vMin, uMax, vMax), the inner one inside the border, and its padding and border in
    // sprite pixels (left, bottom, right, top). Zero without a sprite.
    static Vector4 OuterUV(const Sprite* s);
    static Vector4 InnerUV(const Sprite* s);
    static Vector4 Padding(const Sprite* s);
    static Vector4 Border(const Sprite* s);
    // The borders (in canvas units) shrunk so that they fit the rectangle together.
    Vector4 GetAdjustedBorders(Vector4 border, Rect adjustedRect) const;

    TextureRef mainTexture() const override;
    void BindFields(FieldBinder& b) override;

protected:
    void OnBuildMesh(MeshBuilder& vh) override;

    void GenerateSimpleSprite(MeshBuilder& vh) const;
    void GenerateSlicedSprite(MeshBuilder& vh) const;
    void GenerateFilledSprite(MeshBuilder& vh) const;
    // The drawn rectangle as (xMin, yMin, xMax, yMax), with the aspect kept when asked.
    Vector4 GetDrawingDimensions(bool shouldPreserveAspect) const;

    const Sprite* sprite_ = nullptr;
    const Sprite* overrideSprite_ = nullptr;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    int fillOrigin_ = 0;
    float fillAmount_ = 1;
    bool fillCenter_ = true;
    bool preserveAspect_ = false;
};

FOODSTALL_ENUM_NAMES(Image::Type, "Simple", "Sliced", "Filled");
FOODSTALL_ENUM_NAMES(Image::FillMethod, "Horizontal", "Vertical");
