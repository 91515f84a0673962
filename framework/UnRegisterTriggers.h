#pragma once
// Ties registration handles to the life of engine objects.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "framework/IUnRegister.h"

class UnRegisterTrigger : public Component {
public:
    // Returns u so calls chain.
    std::shared_ptr<IUnRegister> AddUnRegister(std::shared_ptr<IUnRegister> u);
    void RemoveUnRegister(const std::shared_ptr<IUnRegister>& u);
    // Undoes every handle, then empties the set.
    void UnRegister();
    std::size_t Count() const { return mUnRegisters.size(); }

private:
    std::vector<std::shared_ptr<IUnRegister>> mUnRegisters;
};

class UnRegisterOnDestroyTrigger : public UnRegisterTrigger {
protected:
    void OnDestroy() override { UnRegister(); }
};

class UnRegisterOnDisableTrigger : public UnRegisterTrigger {
protected:
    void OnDisable() override { UnRegister(); }
};

// One process-wide trigger that undoes its handles whenever a scene is unloaded.
class UnRegisterCurrentSceneUnloadedTrigger : public UnRegisterTrigger {
public:
    static UnRegisterCurrentSceneUnloadedTrigger* Get();

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    static Ref<UnRegisterCurrentSceneUnloadedTrigger>& mDefault();
    int listener_ = 0;
};

template <class T>
T* GetOrAddComponent(GameObject* obj) {
    return obj->GetOrAddComponent<T>();
}

// The handle is undone when the object (or the component's object) is destroyed.
template <class Handle>
Handle UnRegisterWhenDestroyed(const Handle& self, GameObject* obj) {
    GetOrAddComponent<UnRegisterOnDestroyTrigger>(obj)->AddUnRegister(std::make_shared<Handle>(self));
    return self;
}
template <class Handle>
Handle UnRegisterWhenDestroyed(const Handle& self, Component* comp) {
    return UnRegisterWhenDestroyed(self, comp->gameObject());
}

// The handle is undone when the object is disabled.
template <class Handle>
Handle UnRegisterWhenDisabled(const Handle& self, GameObject* obj) {
    GetOrAddComponent<UnRegisterOnDisableTrigger>(obj)->AddUnRegister(std::make_shared<Handle>(self));
    return self;
}
template <class Handle>
Handle UnRegisterWhenDisabled(const Handle& self, Component* comp) {
    return UnRegisterWhenDisabled(self, comp->gameObject());
}

// The handle is undone when the next scene is unloaded.
template <class Handle>
Handle UnRegisterWhenCurrentSceneUnloaded(const Handle& self) {
    UnRegisterCurrentSceneUnloadedTrigger::Get()->AddUnRegister(std::make_shared<Handle>(self));
    return self;
}

void RegisterFrameworkComponents();
