#pragma once
// Synchronous multicast events with zero to three arguments, and a registry of one event
// object per type.
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "framework/Action.h"
#include "framework/IUnRegister.h"

// Every event can be listened to without caring about its arguments.
class IEasyEvent {
public:
    virtual ~IEasyEvent() = default;
    virtual CustomUnRegister Register(std::function<void()> onEvent) = 0;
};

template <class... Args>
class EasyEvent : public IEasyEvent {
public:
    using Callback = Action<Args...>;

    EasyEvent() = default;
    // A copy has its own listeners' handles: those of the original still undo on the original.
    EasyEvent(const EasyEvent& o) : mOnEvent(o.mOnEvent) {}
    EasyEvent& operator=(const EasyEvent& o) {
        mOnEvent = o.mOnEvent;
        return *this;
    }

    // The handle outlives the event safely: undone after the event is gone, it does nothing.
    CustomUnRegister Register(Callback onEvent) {
        mOnEvent.push_back(onEvent);
        std::weak_ptr<EasyEvent*> event = mSelf;
        return CustomUnRegister([event, onEvent] {
            if (auto self = event.lock()) (*self)->UnRegister(onEvent);
        });
    }

    // Removes the last equal entry; nothing when absent.
    void UnRegister(const Callback& onEvent) {
        for (auto it = mOnEvent.rbegin(); it != mOnEvent.rend(); ++it) {
            if (*it == onEvent) {
                mOnEvent.erase(std::next(it).base());
                return;
            }
        }
    }

    // Calls the callbacks registered when the trigger starts, in registration order; changes made
    // by a callback take effect from the next trigger.
    void Trigger(Args... args) {
        if (mOnEvent.empty()) return;
        std::vector<Callback> snapshot = mOnEvent;
        for (auto& cb : snapshot) cb(args...);
    }

    CustomUnRegister Register(std::function<void()> onEvent) override {
        if constexpr (sizeof...(Args) == 0) {
            return Register(Callback(std::move(onEvent)));
        } else {
            return Register(Callback([onEvent](Args...) { onEvent(); }));
        }
    }

    std::size_t ListenerCount() const { return mOnEvent.size(); }

private:
    std::vector<Callback> mOnEvent;
    // Expires with the event; handles ask it before touching the event.
    std::shared_ptr<EasyEvent*> mSelf = std::make_shared<EasyEvent*>(this);
};

class EasyEvents {
public:
    template <class T>
    T* GetEvent() {
        auto it = mTypeEvents.find(std::type_index(typeid(T)));
        return it == mTypeEvents.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // Adding a type that exists is an error.
    template <class T>
    T* AddEvent() {
        auto key = std::type_index(typeid(T));
        if (mTypeEvents.count(key)) throw std::logic_error(std::string("event already added: ") + key.name());
        auto owned = std::make_unique<T>();
        T* e = owned.get();
        mTypeEvents.emplace(key, std::move(owned));
        return e;
    }

    template <class T>
    T* GetOrAddEvent() {
        if (T* e = GetEvent<T>()) return e;
        return AddEvent<T>();
    }

    template <class T>
    static T* Get() {
        return mGlobalEvents().GetEvent<T>();
    }
    template <class T>
    static T* Register() {
        return mGlobalEvents().AddEvent<T>();
    }

private:
    static EasyEvents& mGlobalEvents() {
        static EasyEvents g;
        return g;
    }
    std::unordered_map<std::type_index, std::unique_ptr<IEasyEvent>> mTypeEvents;
};
