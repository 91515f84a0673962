#include "engine/ui/CanvasGroup.h"

#include "engine/core/FieldBinder.h"
#include "engine/core/GameObject.h"

#include <typeinfo>

namespace {

uint64_t g_settings = 0;

// Visits the enabled groups from the object upwards until one ignores its parents.
template <class F>
void ForEachGroup(const GameObject* go, F&& f) {
    for (const GameObject* g = go; g; g = g->parent()) {
        bool stop = false;
        for (auto& c : g->components()) {
            // The class is final: comparing types is enough, and far cheaper than a cast.
            const Component& each = *c;  // a plain reference in typeid (clang warns on a call there)
            if (typeid(each) != typeid(CanvasGroup)) continue;
            auto* cg = static_cast<CanvasGroup*>(c.get());
            if (cg->IsDestroying() || !cg->enabled()) continue;
            f(*cg);
            if (cg->ignoreParentGroups()) stop = true;
        }
        if (stop) return;
    }
}

}  // namespace

void CanvasGroup::SetInteractable(bool v) {
    if (interactable_ != v) ++g_settings;
    interactable_ = v;
}

void CanvasGroup::SetIgnoreParentGroups(bool v) {
    if (ignoreParentGroups_ != v) ++g_settings;
    ignoreParentGroups_ = v;
}

uint64_t CanvasGroup::InteractionVersion() {
    // Both only grow, so their sum changes when either does.
    return g_settings + GameObject::StructureVersion();
}

float CanvasGroup::EffectiveAlpha(const GameObject* go) {
    float a = 1;
    ForEachGroup(go, [&](const CanvasGroup& g) { a *= g.alpha(); });
    return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject* go) {
    bool ok = true;
    ForEachGroup(go, [&](const CanvasGroup& g) { ok = ok && g.interactable(); });
    return ok;
}

bool CanvasGroup::AllowsRaycasts(const GameObject* go) {
    bool ok = true;
    ForEachGroup(go, [&](const CanvasGroup& g) { ok = ok && g.blocksRaycasts(); });
    return ok;
}

void CanvasGroup::BindFields(FieldBinder& b) {
    ++g_settings;  // the fields may change under the buttons that asked
    b.Field("alpha", alpha_);
    b.Field("interactable", interactable_);
    b.Field("blocksRaycasts", blocksRaycasts_);
    b.Field("ignoreParentGroups", ignoreParentGroups_);
}
