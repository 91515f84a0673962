#pragma once
// Tweens of an object's transform. Each one targets the object (GameObject), so Tweens::Kill(obj)
// stops it and it stops by itself when the object is destroyed. A null object gives an inactive
// handle (and a warning). Inside a class with a member of the same name, call them as ::Move.
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

class GameObject;
class RectTransform;

// localPosition (relative to the parent's pivot, z included).
Tween LocalMove(GameObject* obj, Vector3 to, float duration);
Tween LocalMove(RectTransform& rect, Vector3 to, float duration);
// World (canvas) position.
Tween Move(GameObject* obj, Vector3 to, float duration);
Tween Move(RectTransform& rect, Vector3 to, float duration);
// anchoredPosition.
Tween AnchorPos(GameObject* obj, Vector2 to, float duration);
Tween AnchorPos(RectTransform& rect, Vector2 to, float duration);
// localScale; a uniform scale s means (s, s, s).
Tween Scale(GameObject* obj, Vector3 to, float duration);
Tween Scale(GameObject* obj, float to, float duration);
Tween Scale(RectTransform& rect, Vector3 to, float duration);
Tween Scale(RectTransform& rect, float to, float duration);

// Shakes the local position around where it is when the shake starts and ends back there.
// strength: the largest offset on each axis; vibrato: vibrations per second; randomness: how far
// (0..180 degrees) each swing turns away from straight back; snapping rounds to whole units;
// fadeOut lets the swings die down towards the end. Eased linearly unless SetEase says otherwise.
Tween ShakePosition(GameObject* obj, float duration, Vector3 strength, int vibrato = 10,
                    float randomness = 90, bool snapping = false, bool fadeOut = true);
Tween ShakePosition(RectTransform& rect, float duration, Vector3 strength, int vibrato = 10,
                    float randomness = 90, bool snapping = false, bool fadeOut = true);
// The same on the anchored position.
Tween ShakeAnchorPos(GameObject* obj, float duration, Vector2 strength, int vibrato = 10,
                     float randomness = 90, bool snapping = false, bool fadeOut = true);
Tween ShakeAnchorPos(RectTransform& rect, float duration, Vector2 strength, int vibrato = 10,
                     float randomness = 90, bool snapping = false, bool fadeOut = true);
// Pushes the scale by punch and springs back through dying swings to where it was;
// elasticity 0..1 is how far each swing goes past the rest scale.
Tween PunchScale(GameObject* obj, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
Tween PunchScale(RectTransform& rect, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
