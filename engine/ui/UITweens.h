#pragma once
// Tweens of the UI's colours: a graphic's colour or alpha, a canvas group's alpha and an image's
// fill amount. Each targets the component it animates, so Tweens::Kill(component) stops it and
// it stops by itself when the component is destroyed. A null component gives an inactive handle
// (and a warning).
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

class CanvasGroup;
class Graphic;
class Image;

Tween ColorTo(Graphic* graphic, Color to, float duration);
// The colour's alpha only.
Tween Fade(Graphic* graphic, float alpha, float duration);
Tween Fade(CanvasGroup* group, float alpha, float duration);
Tween FillTo(Image* image, float amount, float duration);
