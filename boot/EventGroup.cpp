#include "boot/EventGroup.h"

#include <algorithm>

#include "boot/TypeNames.h"
#include "engine/core/Log.h"

std::vector<EventGroup::EventInfo>& EventGroup::eventInfos() {
    static std::vector<EventInfo> infos;
    return infos;
}

void EventGroup::AddListenerImpl(const void* uid, std::type_index type,
                                 std::function<void(const IEventMessage&)> action) {
    auto& infos = eventInfos();
    auto it = std::find_if(infos.begin(), infos.end(), [uid](auto& e) { return e.uid == uid; });
    if (it != infos.end()) {
        for (auto& m : it->_cachedListener) {
            if (m.type == type) {
                Log::Warning("Event listener is exist : {0}", TypeNames::Short(type));
                return;
            }
        }
    } else {
        infos.push_back(EventInfo{uid, {}});
        it = std::prev(infos.end());
    }
    it->_cachedListener.push_back(MethodInfo{type, std::move(action)});
}

void EventGroup::RemoveListener(const void* uid, std::type_index type) {
    for (auto& e : eventInfos()) {
        if (e.uid != uid) continue;
        std::erase_if(e._cachedListener, [type](auto& m) { return m.type == type; });
    }
}

void EventGroup::RemoveListener(const void* uid) {
    for (auto& e : eventInfos())
        if (e.uid == uid) e._cachedListener.clear();
}

void EventGroup::RemoveAllListener() {
    eventInfos().clear();
}

void EventGroup::SendMessage(const IEventMessage& eventMessage) {
    const std::type_index type(typeid(eventMessage));
    // A handler may register or remove handlers; the ones matching now are the ones called.
    std::vector<std::function<void(const IEventMessage&)>> calls;
    for (auto& e : eventInfos())
        for (auto& m : e._cachedListener)
            if (m.type == type && m.action) calls.push_back(m.action);
    for (auto& c : calls) c(eventMessage);
}
