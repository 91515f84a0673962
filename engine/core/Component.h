#pragma once
// Base of every behaviour attached to a GameObject, with the engine's lifecycle calls:
// OnCreate (once, when its object is first active), OnEnable, OnStart (before its first frame),
// OnFrame (every frame), OnFixedStep, OnLateFrame (after every OnFrame), OnDisable, OnDestroy.
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <cstddef>
#include <cstdint>
#include <string>

class GameObject;
class RectTransform;
class FieldBinder;
class Engine;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    RectTransform& transform() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Enabled, on an object that is active in the hierarchy, and not being destroyed.
    bool isActiveAndEnabled() const;
    bool IsDestroying() const { return destroying_; }

    template <class T>
    T* GetComponent() const;

    // Lists the fields a template may set; the template loader reads only these.
    virtual void BindFields(FieldBinder&) {}
    // The registry name (set when created through the registry or by AddComponent<T>).
    const std::string& TypeName() const { return typeName_; }

    // Runs the routine's body up to its first suspension, then once per frame as it asks (see
    // Routine.h). It belongs to this component and stops when the component is disabled or
    // destroyed. Refused (an error line, an empty handle) unless the component is active and enabled.
    RoutineHandle StartRoutine(Routine routine);
    // Stops a routine this component started; nothing for others or finished ones.
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineHandle handle) const;

protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    // The engine calls these from lists of the components that use them; reaching the base
    // version tells it that this component does not, and takes it off the list.
    virtual void OnFrame() { unusedHooks_ |= kFrameHook; }
    virtual void OnFixedStep() { unusedHooks_ |= kFixedHook; }
    virtual void OnLateFrame() { unusedHooks_ |= kLateHook; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Engine;

    void CallCreate();
    void CallEnable();
    void CallDisable();
    void CallStart();
    void CallDestroy();

    enum : uint8_t { kFixedHook = 1, kFrameHook = 2, kLateHook = 4 };

    GameObject* gameObject_ = nullptr;
    std::string typeName_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;
    bool started_ = false;
    bool destroying_ = false;
    bool destroyCalled_ = false;
    uint8_t unusedHooks_ = 0;
    std::size_t engineSlot_ = static_cast<std::size_t>(-1);
    // Places in the engine's lists: not yet started, fixed step, frame, late frame.
    std::size_t listSlot_[4] = {static_cast<std::size_t>(-1), static_cast<std::size_t>(-1),
                                static_cast<std::size_t>(-1), static_cast<std::size_t>(-1)};
};
