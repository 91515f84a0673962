#pragma once
// A call that a template binds to an event (a button's onClick): an operation, registered by name
// (ComponentRegistry::RegisterMethod), of a component on an object of the same copy, with its
// argument. Without a target the event's own object is meant.
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldBinder.h"
#include "engine/core/Object.h"

class GameObject;

struct PersistentCall {
    static constexpr const char* kRecordType = "call";

    Ref<GameObject> target;
    std::string component;
    std::string method;
    ComponentRegistry::MethodArgument argument;

    // An operation the component does not have is refused when the template loads.
    void BindFields(FieldBinder& b);
    // False, with an error line, when the object is gone or lacks the component or operation.
    bool Invoke(GameObject* self) const;
};
