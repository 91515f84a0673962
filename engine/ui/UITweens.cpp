/*
 * Builds UI tweens from a getter and a setter that hold the raw component pointer, an end value
 * and a duration. SetTarget ties each tween to that component, which matters because the getter
 * and setter use the pointer for as long as the tween runs.
 */
#include "engine/ui/UITweens.h"

#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace {

// Lets a caller bail out on null before any lambda captures the pointer; what only words the
// warning.
bool Present(const void* p, const char* what) {
    if (p) return true;
    Log::Warning("Tweens: a {0} tween was asked for without its component", what);
    return false;
}

}  // namespace

Tween ColorTo(Graphic* g, Color to, float duration) {
    if (!Present(g, "colour")) return {};
    return Tweens::To([g] { return g->color(); }, [g](Color c) { g->SetColor(c); }, to, duration)
        .SetTarget(g);
}

Tween Fade(Graphic* g, float alpha, float duration) {
    if (!Present(g, "fade")) return {};
    return Tweens::To([g] { return g->color().a; },
                      [g](float a) {
                          // The colour is read afresh at each step and only its alpha replaced, so
                          // red, green and blue changed elsewhere during the fade are kept.
                          Color c = g->color();
                          c.a = a;
                          g->SetColor(c);
                      },
                      alpha, duration)
        .SetTarget(g);
}

Tween Fade(CanvasGroup* group, float alpha, float duration) {
    if (!Present(group, "fade")) return {};
    return Tweens::To([group] { return group->alpha(); }, [group](float a) { group->SetAlpha(a); }, alpha,
                      duration)
        .SetTarget(group);
}

Tween FillTo(Image* image, float amount, float duration) {
    if (!Present(image, "fill")) return {};
    return Tweens::To([image] { return image->fillAmount(); }, [image](float f) { image->SetFillAmount(f); },
                      amount, duration)
        .SetTarget(image);
}
