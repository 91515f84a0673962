/*
 * Ties a call stored as names to a live component in two steps. BindFields checks the names
 * against the registry and binds the argument in the type the method takes; Invoke looks the
 * method up again, finds the component on the object and runs it.
 */
#include "engine/core/PersistentCall.h"

#include <typeindex>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

void PersistentCall::BindFields(FieldBinder& b) {
    b.Field("target", target);
    b.Field("component", component);
    b.Field("method", method);
    if (component.empty() || method.empty()) {
        b.Reject(component.empty() ? "component" : "method", "a call needs a component and a method");
        return;
    }
    const ComponentRegistry::Method* m = ComponentRegistry::FindMethod(component, method);
    if (!m) {
        b.Reject("method", "'" + component + "' has no operation '" + method + "'");
        return;
    }
    // The registered kind decides which member "argument" fills, such as argument.i for Int; for
    // None the field is not bound at all.
    switch (m->kind) {
        case ComponentRegistry::ArgumentKind::None:
            break;
        case ComponentRegistry::ArgumentKind::Int:
            b.Field("argument", argument.i);
            break;
        case ComponentRegistry::ArgumentKind::Float:
            b.Field("argument", argument.f);
            break;
        case ComponentRegistry::ArgumentKind::Text:
            b.Field("argument", argument.text);
            break;
        case ComponentRegistry::ArgumentKind::Bool:
            b.Field("argument", argument.b);
            break;
    }
}

bool PersistentCall::Invoke(GameObject* self) const {
    GameObject* go = target ? target.get() : self;
    const ComponentRegistry::Method* m = ComponentRegistry::FindMethod(component, method);
    if (!go || !m) {
        Log::Error("A bound call of {0}.{1} has no object to act on", component, method);
        return false;
    }
    for (auto& c : go->components()) {
        Component& each = *c;  // typeid of a plain reference: no call inside it (clang warns)
        // The name comes from the exact runtime type, not from a base class.
        if (!each.IsDestroying() && ComponentRegistry::NameOf(std::type_index(typeid(each))) == component) {
            m->call(each, argument);
            // Only the first match is called, and the loop ends right after it, so the method may
            // change the component list without upsetting the iteration.
            return true;
        }
    }
    Log::Error("A bound call of {0}.{1}: '{2}' has no component '{0}'", component, method, go->name());
    return false;
}
