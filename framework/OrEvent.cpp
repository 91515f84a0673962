/*
 * Forwards the triggers of several source events to one callback list, capturing itself weakly in
 * the handlers so that they never keep it alive.
 */
#include "framework/OrEvent.h"

OrEvent& OrEvent::Or(IEasyEvent& source) {
    // The source may outlive us; the destructor unregisters, the weak pointer covers the rest.
    std::weak_ptr<OrEvent> weak = weak_from_this();
    auto handle = source.Register([weak] {
        if (auto self = weak.lock()) self->Trigger();
    });
    AddToUnregisterList(handle, *this);
    return *this;
}

CustomUnRegister OrEvent::Register(Action<> onEvent) {
    mOnEvent.Register(onEvent);
    std::weak_ptr<OrEvent> weak = weak_from_this();
    return CustomUnRegister([weak, onEvent] {
        if (auto self = weak.lock()) self->UnRegister(onEvent);
    });
}

// Callbacks still registered afterwards hear only a direct Trigger or sources added by a later Or.
void OrEvent::UnRegister(const Action<>& onEvent) {
    mOnEvent.UnRegister(onEvent);
    UnRegisterAll(*this);
}

std::shared_ptr<OrEvent> Or(IEasyEvent& self, IEasyEvent& e) {
    auto ev = OrEvent::Create();
    ev->Or(self).Or(e);
    return ev;
}
