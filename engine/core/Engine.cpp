/*
 * Drives the game loop and owns the scenes, services and routines. Step advances the clocks, then
 * runs posted work, starts, fixed steps, frames, routines and late frames in a set order, with
 * hooks between them. Components sit in one full list and several work lists and remember their
 * slots. Removal leaves a null in the slot, and the gaps are closed outside the frame, so the
 * index loops in Step stay valid. Destruction asked for during a frame waits for its end;
 * otherwise it happens at once.
 */
#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"

#include <algorithm>

namespace {
Engine* g_current = nullptr;
}

Engine::Engine() : persistent_(std::make_unique<Scene>("Persistent")) {
    // Engines nest: the newest is current and its destructor restores the one before, so they must
    // be destroyed in reverse order of creation.
    previous_ = g_current;
    g_current = this;
    persistent_->survivesLoads_ = true;
    active_ = &CreateScene("Untitled");
    routines_ = std::make_unique<RoutineScheduler>(*this);
}

Engine::~Engine() {
    // A listener may remove itself or others while being told.
    while (!shutdownListeners_.empty()) {
        // Moved out and erased before the call, so a listener that edits the list cannot destroy
        // the function that is running.
        auto fn = std::move(shutdownListeners_.front().second);
        shutdownListeners_.erase(shutdownListeners_.begin());
        if (fn) fn();
    }
    // Objects are freed without lifecycle calls, except OnDisable/OnDestroy so that components
    // can let go of what they registered elsewhere.
    ForEachRoot([](GameObject* g) { g->MarkDestroying(); });
    ForEachRoot([](GameObject* g) { g->RunDestroyCallbacks(); });
    routines_.reset();
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(postedMutex_);
        // Swapped out under the lock but destroyed after it is released, since the destructor of
        // something captured may call Post, which takes the same lock.
        dropped.swap(posted_);
    }
    dropped.clear();
    scenes_.clear();
    persistent_.reset();
    // A service freed here may still ask for another one; take them out one by one.
    while (!services_.empty()) {
        auto last = std::move(services_.back());
        services_.pop_back();
        last.second.reset();
    }
    g_current = previous_;
}

Engine* Engine::Current() { return g_current; }

void Engine::Step(float dt) {
    if (dt < 0) dt = 0;
    unscaledDeltaTime_ = dt;
    // A time scale of 0 stops time_ and the fixed steps, while OnFrame, OnLateFrame and the
    // unscaled time go on.
    deltaTime_ = dt * timeScale_;
    unscaledTime_ += dt;
    time_ += deltaTime_;
    ++frameCount_;
    inFrame_ = true;

    std::vector<std::function<void()>> posted;
    {
        // The lock covers just the swap, so posted work runs unlocked and may call Post itself.
        std::lock_guard lock(postedMutex_);
        posted.swap(posted_);
    }
    for (auto& fn : posted) fn();  // work posted now waits for the next frame

    RunHooks(FramePhase::Input);

    // Components added during this frame wait for the next one.
    std::vector<Component*>& unstarted = lists_[kUnstarted];
    std::vector<Component*>& fixed = lists_[kFixed];
    std::vector<Component*>& frame = lists_[kFrame];
    std::vector<Component*>& late = lists_[kLate];
    // Counted after the posted work and the input hooks, so components added by those still take
    // part in this frame.
    const std::size_t nUnstarted = unstarted.size(), nFixed = fixed.size(), nFrame = frame.size();
    // OnStart comes before a component's first fixed step as well as its first OnFrame.
    for (std::size_t i = 0; i < nUnstarted; ++i) {
        // Read by index on each turn: OnStart may add components, which can move the vector's
        // storage, or empty a later slot.
        Component* c = unstarted[i];
        if (c && !c->started_ && c->isActiveAndEnabled()) Start(c);
    }

    fixedAccumulator_ += deltaTime_;
    // Time left over is carried on: with a fixed step of 0.02 and a frame of 0.05, two steps run
    // and about 0.01 stays for the next frame.
    while (fixedAccumulator_ >= fixedDeltaTime_) {
        fixedAccumulator_ -= fixedDeltaTime_;
        for (std::size_t i = 0; i < nFixed; ++i) {
            Component* c = fixed[i];
            if (!c || !c->started_ || !c->isActiveAndEnabled()) continue;
            c->OnFixedStep();
            // The slot is compared before c is read, because the call may have destroyed the
            // component, which empties its slot. An override that also calls the base version sets
            // the bit and loses its place after one call.
            if (fixed[i] == c && (c->unusedHooks_ & Component::kFixedHook)) DropAt(kFixed, i);
        }
    }

    for (std::size_t i = 0; i < nFrame; ++i) {
        Component* c = frame[i];
        if (!c || !c->isActiveAndEnabled()) continue;
        // Catches a component that became active after the start pass above, for example through
        // another one's OnFrame.
        if (!c->started_) {
            Start(c);
            // OnStart may have destroyed or disabled it.
            if (frame[i] != c || !c->isActiveAndEnabled()) continue;
        }
        c->OnFrame();
        if (frame[i] == c && (c->unusedHooks_ & Component::kFrameHook)) DropAt(kFrame, i);
    }

    routines_->ResumeDue();
    RunHooks(FramePhase::AfterUpdate);
    RunHooks(FramePhase::Tweens);

    // Components added during the frame fall within this count, but those not yet started are
    // skipped below.
    const std::size_t nLate = late.size();
    for (std::size_t i = 0; i < nLate; ++i) {
        Component* c = late[i];
        if (!c || !c->started_ || !c->isActiveAndEnabled()) continue;
        c->OnLateFrame();
        if (late[i] == c && (c->unusedHooks_ & Component::kLateHook)) DropAt(kLate, i);
    }

    RunHooks(FramePhase::AfterLate);
    // Cleared before the flush, because the lists are compacted only outside a frame. The
    // EndOfFrame hooks therefore also run outside it, and what they destroy goes at once.
    inFrame_ = false;
    FlushDestroyed();
    RunHooks(FramePhase::EndOfFrame);
}

void Engine::RunFrames(int n, float dt) {
    for (int i = 0; i < n; ++i) {
        RunBetweenFrames();
        Step(dt);
    }
}

void Engine::RunSeconds(float seconds, float dt) {
    // Measured in scaled time: at a time scale of 0.5 and a dt of 0.1, one second takes about 20
    // steps.
    float end = time_ + seconds;
    // A little slack so that float sums such as 0.1 * 30 do not need an extra frame.
    while (time_ + 1e-5f < end) {
        RunBetweenFrames();
        Step(dt);
    }
}

int Engine::AddHook(FramePhase phase, std::function<void()> fn) {
    int id = nextHookId_++;
    hooks_.push_back({id, phase, std::move(fn)});
    return id;
}

void Engine::Post(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(fn));
}

void Engine::RemoveHook(int id) {
    // The entry is emptied, not erased, because RunHooks may be walking the list; RunHooks erases
    // it after its loop.
    for (auto& h : hooks_)
        if (h.id == id) h.fn = nullptr;
}

void Engine::RunHooks(FramePhase phase) {
    // The size is read again on each turn, so a hook added for this phase while it runs is still
    // called in the same pass.
    for (std::size_t i = 0; i < hooks_.size(); ++i) {
        if (hooks_[i].phase != phase || !hooks_[i].fn) continue;
        auto fn = hooks_[i].fn;  // the hook may remove itself
        fn();
    }
    std::erase_if(hooks_, [](const Hook& h) { return !h.fn; });
}

Scene& Engine::CreateScene(const std::string& name) {
    scenes_.push_back(std::make_unique<Scene>(name));
    return *scenes_.back();
}

Scene* Engine::ActiveScene() const { return active_; }

void Engine::SetActiveScene(Scene* scene) {
    if (scene) active_ = scene;
}

void Engine::UnloadScene(Scene* scene) {
    if (!scene || scene == persistent_.get()) return;
    // Copied now, because the scene may be freed before the listeners are told.
    std::string name = scene->name();
    for (auto& r : scene->roots_) r->MarkDestroying();
    // Walked by index, since a callback may change the list of roots.
    for (std::size_t i = 0; i < scene->roots_.size(); ++i) scene->roots_[i]->RunDestroyCallbacks();
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [scene](auto& s) { return s.get() == scene; });
    if (it != scenes_.end()) {
        // Keep the scene's objects alive until the end of the frame if one is running, since a
        // component of that scene may be the caller.
        std::unique_ptr<Scene> owned = std::move(*it);
        scenes_.erase(it);
        if (active_ == scene) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
        if (inFrame_) {
            Scene* parked = owned.release();
            // The capture is evaluated before AddHook runs, so it holds the id AddHook is about to
            // give out: if nextHookId_ is 7, the hook gets 7 and later removes 7.
            AddHook(FramePhase::EndOfFrame, [this, parked, id = nextHookId_] {
                delete parked;
                RemoveHook(id);
            });
        }
    }
    if (!active_) active_ = &CreateScene("Untitled");
    // A copy is walked, so a listener may add or remove listeners while being told.
    auto listeners = sceneUnloaded_;
    for (auto& [id, fn] : listeners) fn(name);
}

Scene& Engine::ReplaceScenes(const std::string& name) {
    std::vector<Scene*> old;
    // Listed before the new scene is created, so that one is not unloaded, and copied because
    // UnloadScene edits scenes_.
    for (auto& s : scenes_) old.push_back(s.get());
    Scene& fresh = CreateScene(name);
    // Made active before the unloading, so UnloadScene has no need to pick another scene or create
    // one.
    active_ = &fresh;
    for (Scene* s : old) UnloadScene(s);
    return fresh;
}

int Engine::AddSceneUnloadedListener(std::function<void(const std::string&)> fn) {
    // The listener lists share one counter, so an id from one of them matches nothing in the
    // others.
    int id = nextListenerId_++;
    sceneUnloaded_.emplace_back(id, std::move(fn));
    return id;
}

void Engine::RemoveSceneUnloadedListener(int id) {
    std::erase_if(sceneUnloaded_, [id](auto& p) { return p.first == id; });
}

int Engine::AddComponentStoppedListener(std::function<void(Component*)> fn) {
    int id = nextListenerId_++;
    stoppedListeners_.emplace_back(id, std::move(fn));
    return id;
}

void Engine::RemoveComponentStoppedListener(int id) {
    std::erase_if(stoppedListeners_, [id](auto& p) { return p.first == id; });
}

void Engine::NotifyStopped(Component* c) {
    for (std::size_t i = 0; i < stoppedListeners_.size(); ++i) stoppedListeners_[i].second(c);
}

int Engine::AddShutdownListener(std::function<void()> fn) {
    int id = nextListenerId_++;
    shutdownListeners_.emplace_back(id, std::move(fn));
    return id;
}

void Engine::RemoveShutdownListener(int id) {
    std::erase_if(shutdownListeners_, [id](auto& p) { return p.first == id; });
}

void Engine::RegisterComponent(Component* c) {
    c->engineSlot_ = components_.size();
    components_.push_back(c);
    // A new component joins every work list; Step drops it from a hook's list once the base
    // version of that hook has been reached.
    for (int k = 0; k < kLists; ++k) {
        c->listSlot_[k] = lists_[k].size();
        lists_[k].push_back(c);
    }
}

void Engine::UnregisterComponent(Component* c) {
    // The slot must still hold this component; that makes a second call harmless and protects
    // whatever else is stored there.
    if (c->engineSlot_ < components_.size() && components_[c->engineSlot_] == c) {
        components_[c->engineSlot_] = nullptr;
        componentsHaveHoles_ = true;
    }
    for (int k = 0; k < kLists; ++k)
        if (c->listSlot_[k] < lists_[k].size() && lists_[k][c->listSlot_[k]] == c) DropAt(k, c->listSlot_[k]);
}

void Engine::DropAt(int list, std::size_t i) {
    // The largest value fails the range check in UnregisterComponent, so a dropped component is
    // not looked up again.
    lists_[list][i]->listSlot_[list] = static_cast<std::size_t>(-1);
    lists_[list][i] = nullptr;
    componentsHaveHoles_ = true;
}

void Engine::Start(Component* c) {
    // Read before the call, since c may be gone afterwards.
    const std::size_t slot = c->listSlot_[kUnstarted];
    c->CallStart();
    // It may have been destroyed meanwhile: then its place is empty already.
    if (slot < lists_[kUnstarted].size() && lists_[kUnstarted][slot] == c) DropAt(kUnstarted, slot);
}

void Engine::QueueDestroy(GameObject* obj) {
    destroyObjects_.emplace_back(obj);
    if (!inFrame_) FlushDestroyed();
}

void Engine::QueueDestroy(Component* c) {
    destroyComponents_.emplace_back(c);
    if (!inFrame_) FlushDestroyed();
}

void Engine::FlushDestroyed() {
    // Destroy callbacks may destroy more; loop until quiet.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        // The batch is moved out first, so callbacks can queue more without disturbing this loop;
        // the outer loop picks those up.
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& ref : comps) {
            Component* c = ref.get();
            if (!c) continue;
            c->CallDestroy();
            GameObject* owner = c->gameObject();
            auto& list = owner->components_;
            // Searched for after CallDestroy, because the callbacks may have changed the owner's
            // list.
            auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
            if (it != list.end()) {
                UnregisterComponent(c);
                // Taken out of the list before it is freed, so its destructor runs when the list
                // is whole again.
                std::unique_ptr<Component> owned = std::move(*it);
                list.erase(it);
                owned.reset();
            }
        }
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& ref : objs) {
            GameObject* g = ref.get();
            if (!g) continue;
            GameObject::DestroyImmediate(g);
        }
    }
    if (componentsHaveHoles_ && !inFrame_) CompactComponents();
}

void Engine::CompactComponents() {
    std::erase(components_, nullptr);
    // Closing gaps moves entries, so slots are renumbered: in [a, null, b], b goes from slot 2 to
    // 1.
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->engineSlot_ = i;
    for (int k = 0; k < kLists; ++k) {
        std::erase(lists_[k], nullptr);
        for (std::size_t i = 0; i < lists_[k].size(); ++i) lists_[k][i]->listSlot_[k] = i;
    }
    componentsHaveHoles_ = false;
}

std::size_t Engine::liveComponentCount() const {
    return std::count_if(components_.begin(), components_.end(), [](Component* c) { return c != nullptr; });
}

namespace Time {
// With no current engine these readings are 0, so they can be asked for before one exists or after
// it is gone.
float deltaTime() { return Engine::Current() ? Engine::Current()->deltaTime() : 0; }
float unscaledDeltaTime() { return Engine::Current() ? Engine::Current()->unscaledDeltaTime() : 0; }
float time() { return Engine::Current() ? Engine::Current()->time() : 0; }
int64_t frameCount() { return Engine::Current() ? Engine::Current()->frameCount() : 0; }
}  // namespace Time
