#pragma once
// Every object's transform: a rectangle placed by anchors, pivot and anchored position inside its
// parent's rectangle, with a local scale. World space is canvas space (canvas units, y up, origin
// at the centre of the root rectangle).
#include "engine/core/Math.h"

class GameObject;

class RectTransform {
public:
    explicit RectTransform(GameObject* owner) : owner_(owner) {}

    GameObject* gameObject() const { return owner_; }
    RectTransform* parent() const;

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    Vector3 localScale() const { return localScale_; }
    void SetAnchorMin(Vector2 v) { anchorMin_ = v; }
    void SetAnchorMax(Vector2 v) { anchorMax_ = v; }
    void SetAnchors(Vector2 min, Vector2 max) { anchorMin_ = min; anchorMax_ = max; }
    void SetPivot(Vector2 v) { pivot_ = v; }
    void SetAnchoredPosition(Vector2 v) { anchoredPosition_ = v; }
    void SetSizeDelta(Vector2 v) { sizeDelta_ = v; }
    void SetLocalScale(Vector3 v) { localScale_ = v; }

    // Stretches to fill the parent with the given insets.
    void StretchToParent(float left = 0, float bottom = 0, float right = 0, float top = 0);

    // The rectangle in local space, relative to the pivot.
    Rect rect() const;
    Vector2 size() const { return rect().size(); }
    // Sets the size keeping the anchors (sizeDelta adjusted).
    void SetSize(Vector2 size);

    Vector2 offsetMin() const { return anchoredPosition_ - sizeDelta_.Scale(pivot_); }
    Vector2 offsetMax() const { return anchoredPosition_ + sizeDelta_.Scale(Vector2::one() - pivot_); }
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);

    // Position of the pivot in the parent's local space (relative to the parent's pivot).
    Vector3 localPosition() const;
    void SetLocalPosition(Vector3 p);
    float localZ() const { return z_; }

    // World (canvas) space.
    Vector3 position() const;
    void SetPosition(Vector3 world);
    Vector3 lossyScale() const;
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    // Corners of the rectangle in world space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 out[4]) const;
    // The rectangle in world space (scale applied, no rotation).
    Rect worldRect() const;

    bool ContainsWorldPoint(Vector2 world) const { return worldRect().Contains(world); }

private:
    Vector2 anchorReference() const;

    GameObject* owner_;
    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{0, 0};
    Vector2 sizeDelta_{100, 100};
    Vector3 localScale_{1, 1, 1};
    float z_ = 0;
};
