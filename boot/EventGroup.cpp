/*
 * Keeps one process-wide list of owners with their handlers and delivers a message by comparing
 * its dynamic type with the type stored beside each handler. Sending takes two passes: the first
 * notes owner and serial of the matching handlers, the second looks each one up again just before
 * the call, so a handler may add, remove or send while a message is under way.
 */
#include "boot/EventGroup.h"

#include <algorithm>

#include "boot/TypeNames.h"
#include "engine/core/Log.h"

// Built on the first call, so a registration made during static initialisation finds the list
// ready.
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
                // The first handler stays and the new one is dropped; to replace a handler, remove
                // it first.
                Log::Warning("Event listener is exist : {0}", TypeNames::Short(type));
                return;
            }
        }
    } else {
        infos.push_back(EventInfo{uid, {}});
        it = std::prev(infos.end());
    }
    // Counts up from 1 and is not reset by removals, so a re-registered handler never matches a
    // serial noted earlier.
    static uint64_t serial = 0;
    it->_cachedListener.push_back(MethodInfo{type, std::move(action), ++serial});
}

void EventGroup::RemoveListener(const void* uid, std::type_index type) {
    for (auto& e : eventInfos()) {
        if (e.uid != uid) continue;
        // The owner's entry stays even when its list becomes empty, so the owner keeps its place
        // in the order.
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
    // The handlers registered now, by identity: one removed by an earlier handler of this message
    // is not called, one added during it waits for the next message.
    std::vector<std::pair<const void*, uint64_t>> due;
    for (auto& e : eventInfos())
        for (auto& m : e._cachedListener)
            if (m.type == type && m.action) due.emplace_back(e.uid, m.serial);
    for (auto& [uid, serial] : due) {
        // Stays empty when the handler has gone since the first pass, and the call is then
        // skipped.
        std::function<void(const IEventMessage&)> action;
        for (auto& e : eventInfos()) {
            if (e.uid != uid) continue;
            for (auto& m : e._cachedListener)
                if (m.serial == serial) action = m.action;  // a copy: the handler may remove itself
        }
        if (action) action(eventMessage);
    }
}
