/*
 * Passes the engine's frame calls on to static events, each of which calls its subscribers in the
 * order they were added.
 */
#include "services/PublicMono.h"

#include <algorithm>

#include "engine/core/GameObject.h"

int FrameEvent::Add(std::function<void()> fn) {
    int id = nextId_++;
    subscribers_.emplace_back(id, std::move(fn));
    return id;
}

void FrameEvent::Remove(int id) {
    std::erase_if(subscribers_, [id](auto& s) { return s.first == id; });
}

void FrameEvent::Invoke() {
    // The loop walks a copy, so a callback that adds or removes subscribers cannot invalidate it;
    // a callback added meanwhile first runs at the next Invoke.
    auto snapshot = subscribers_;
    for (auto& [id, fn] : snapshot) {
        // The copy may still hold a subscriber that an earlier callback of this pass removed, so
        // each id is looked up again in the live list.
        bool still =
            std::any_of(subscribers_.begin(), subscribers_.end(), [id = id](auto& s) { return s.first == id; });
        if (still && fn) fn();
    }
}

void PublicMono::OnCreate() {
    singleton = this;
    gameObject()->SetSurvivesSceneLoads();
}

void PublicMono::OnDestroy() {
    singleton = nullptr;
}

void PublicMono::OnFrame() {
    if (OnUpdate.HasSubscribers()) OnUpdate.Invoke();
}

void PublicMono::OnFixedStep() {
    if (OnFixedUpdate.HasSubscribers()) OnFixedUpdate.Invoke();
}

void PublicMono::OnLateFrame() {
    if (OnLateUpdate.HasSubscribers()) OnLateUpdate.Invoke();
}
