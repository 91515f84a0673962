#pragma once
// An event bus that dispatches by the static type of the sent value: a listener for T hears
// only Send<T>, never sends of derived or base types.
#include "framework/EasyEvent.h"

class TypeEventSystem {
public:
    static TypeEventSystem& Global() {
        static TypeEventSystem g;
        return g;
    }

    template <class T>
    CustomUnRegister Register(Action<T> onEvent) {
        return mEvents.GetOrAddEvent<EasyEvent<T>>()->Register(std::move(onEvent));
    }

    template <class T>
    void Send(const T& e) {
        if (auto* ev = mEvents.GetEvent<EasyEvent<T>>()) ev->Trigger(e);
    }

    // The value is built only when someone listens.
    template <class T>
    void Send() {
        if (auto* ev = mEvents.GetEvent<EasyEvent<T>>()) ev->Trigger(T{});
    }

    template <class T>
    void UnRegister(const Action<T>& onEvent) {
        if (auto* ev = mEvents.GetEvent<EasyEvent<T>>()) ev->UnRegister(onEvent);
    }

private:
    EasyEvents mEvents;
};
