#pragma once
// The boot flow's own message registry: owners register one handler per message class, and a
// message sent reaches every owner's handler of exactly its class, synchronously, in the order
// the owners and handlers registered. Separate from the game's typed events.
#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

// Marker of every boot message.
struct IEventMessage {
    virtual ~IEventMessage() = default;
};

class EventGroup {
  public:
    struct MethodInfo {
        std::type_index type;
        std::function<void(const IEventMessage&)> action;
        uint64_t serial = 0;  // tells a handler apart from a later one of the same owner and class
    };
    struct EventInfo {
        const void* uid = nullptr;
        std::vector<MethodInfo> _cachedListener;
    };

    template <class T>
    static void AddListener(const void* uid, std::type_index type, std::function<void(const T&)> handler) {
        AddListenerImpl(uid, type,
                        [h = std::move(handler)](const IEventMessage& m) { h(static_cast<const T&>(m)); });
    }
    static void RemoveListener(const void* uid, std::type_index type);
    static void RemoveListener(const void* uid);
    static void RemoveAllListener();
    static void SendMessage(const IEventMessage& eventMessage);

  private:
    static void AddListenerImpl(const void* uid, std::type_index type,
                                std::function<void(const IEventMessage&)> action);
    static std::vector<EventInfo>& eventInfos();
};

namespace EventExtend {

template <class T>
void AddListener(const void* target, std::function<void(const T&)> handler) {
    EventGroup::AddListener<T>(target, std::type_index(typeid(T)), std::move(handler));
}

}  // namespace EventExtend
