/*
 * Collects registration handles on components and undoes them together when an engine event
 * arrives. AddUnRegister fills the set, and each trigger type calls UnRegister from its own hook:
 * destruction, disabling or a scene unload. The scene trigger is reached through Get, which
 * creates it on demand; OnCreate then hooks it into the engine.
 */
#include "framework/UnRegisterTriggers.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"

std::shared_ptr<IUnRegister> UnRegisterTrigger::AddUnRegister(std::shared_ptr<IUnRegister> u) {
    if (std::find(mUnRegisters.begin(), mUnRegisters.end(), u) == mUnRegisters.end()) mUnRegisters.push_back(u);
    return u;
}

void UnRegisterTrigger::RemoveUnRegister(const std::shared_ptr<IUnRegister>& u) { std::erase(mUnRegisters, u); }

void UnRegisterTrigger::UnRegister() {
    // The set is moved out first, so a handle that adds or removes entries while being undone
    // cannot disturb this loop.
    auto handles = std::move(mUnRegisters);
    mUnRegisters.clear();
    for (auto& h : handles) h->UnRegister();
}

Ref<UnRegisterCurrentSceneUnloadedTrigger>& UnRegisterCurrentSceneUnloadedTrigger::mDefault() {
    static Ref<UnRegisterCurrentSceneUnloadedTrigger> d;
    return d;
}

UnRegisterCurrentSceneUnloadedTrigger* UnRegisterCurrentSceneUnloadedTrigger::Get() {
    if (!mDefault().get()) {
        GameObject* go = GameObject::Create("UnRegisterCurrentSceneUnloadedTrigger");
        mDefault() = go->AddComponent<UnRegisterCurrentSceneUnloadedTrigger>();
    }
    return mDefault().get();
}

void UnRegisterCurrentSceneUnloadedTrigger::OnCreate() {
    gameObject()->SetSurvivesSceneLoads();
    listener_ = Engine::Current()->AddSceneUnloadedListener([this](const std::string&) { UnRegister(); });
}

// The listener captures a bare this, so it must not outlast the component.
void UnRegisterCurrentSceneUnloadedTrigger::OnDestroy() {
    if (Engine* e = Engine::Current()) e->RemoveSceneUnloadedListener(listener_);
}

void RegisterFrameworkComponents() {
    ComponentRegistry::Register<UnRegisterOnDestroyTrigger>("UnRegisterOnDestroyTrigger");
    ComponentRegistry::Register<UnRegisterOnDisableTrigger>("UnRegisterOnDisableTrigger");
    ComponentRegistry::Register<UnRegisterCurrentSceneUnloadedTrigger>("UnRegisterCurrentSceneUnloadedTrigger");
}
