#pragma once
// An event that fires when any of its sources fires.
#include <memory>

#include "framework/EasyEvent.h"

class OrEvent : public IUnRegisterList, public std::enable_shared_from_this<OrEvent> {
public:
    static std::shared_ptr<OrEvent> Create() { return std::shared_ptr<OrEvent>(new OrEvent()); }
    ~OrEvent() override { UnRegisterAll(*this); }

    // Listens to source; returns itself so calls chain.
    OrEvent& Or(IEasyEvent& source);
    CustomUnRegister Register(Action<> onEvent);
    // Removes the callback and stops listening to every source.
    void UnRegister(const Action<>& onEvent);
    void Trigger() { mOnEvent.Trigger(); }

private:
    OrEvent() = default;
    EasyEvent<> mOnEvent;
};

// A new OrEvent listening to both.
std::shared_ptr<OrEvent> Or(IEasyEvent& self, IEasyEvent& e);
