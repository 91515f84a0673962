#pragma once
// Base of the service components with one process-wide instance (panel manager, audio, resources,
// scenes). The instance is the component created last; destroying any component of the type
// clears it. Instance() never creates one. Overrides of OnCreate/OnDestroy call these first.
#include "engine/core/Component.h"

template <class T>
class MySingleToBase : public Component {
public:
    static T* Instance() { return instance.get(); }

protected:
    void OnCreate() override { instance = static_cast<T*>(this); }
    void OnDestroy() override { instance = nullptr; }

private:
    static inline Ref<T> instance;
};
