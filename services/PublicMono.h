#pragma once
// Forwards the engine's frame calls to whoever subscribes to its static events.
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Component.h"

// A multicast of callbacks without arguments; Add returns the id for Remove. Callbacks may add or
// remove subscribers while it is being invoked.
class FrameEvent {
public:
    int Add(std::function<void()> fn);
    void Remove(int id);
    bool HasSubscribers() const { return !subscribers_.empty(); }
    void Invoke();

private:
    std::vector<std::pair<int, std::function<void()>>> subscribers_;
    int nextId_ = 1;
};

class PublicMono : public Component {
public:
    static PublicMono* Singleton() { return singleton.get(); }
    static inline FrameEvent OnUpdate, OnFixedUpdate, OnLateUpdate;

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnFixedStep() override;
    void OnLateFrame() override;

private:
    static inline Ref<PublicMono> singleton;
};
