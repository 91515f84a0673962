#pragma once
// Finding and calling the components that handle a UI event.
#include <vector>

#include "engine/core/GameObject.h"

namespace EventDispatch {

// Whether an active, enabled component of the object implements H.
template <class H>
bool CanHandle(const GameObject* go) {
    if (!go || !go->activeInHierarchy() || go->IsDestroying()) return false;
    for (auto& c : go->components())
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
    return false;
}

// The object itself or its nearest ancestor that handles H, or null.
template <class H>
GameObject* GetEventHandler(GameObject* go) {
    for (GameObject* g = go; g; g = g->parent())
        if (CanHandle<H>(g)) return g;
    return nullptr;
}

// Calls fn(handler) on every active component of the object implementing H, in component order.
// Returns whether any was called. Handlers may destroy or disable objects meanwhile.
template <class H, class Fn>
bool Execute(GameObject* go, Fn&& fn) {
    if (!CanHandle<H>(go)) return false;
    std::vector<Ref<Component>> targets;
    for (auto& c : go->components())
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
    bool any = false;
    for (auto& r : targets) {
        Component* c = r.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        fn(*dynamic_cast<H*>(c));
        any = true;
    }
    return any;
}

// Execute on GetEventHandler<H>(go); returns the object that handled it, or null.
template <class H, class Fn>
GameObject* ExecuteHierarchy(GameObject* go, Fn&& fn) {
    GameObject* target = GetEventHandler<H>(go);
    if (!target) return nullptr;
    Ref<GameObject> keep(target);
    Execute<H>(target, fn);
    return keep.get();
}

}  // namespace EventDispatch
