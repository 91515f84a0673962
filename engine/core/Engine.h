#pragma once
// The frame loop: scenes with their root objects, the lifecycle calls of every component, frame
// time, and hooks through which routines, tweens, input and rendering join each frame.
// One Engine exists at a time (Engine::Current()); tests make a fresh one per case.
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

class Component;
class GameObject;
class RoutineScheduler;
class Scene;

// When in the frame a hook runs.
enum class FramePhase {
    Input,        // before any OnFrame: pointer and key events are delivered (posted work runs first)
    AfterUpdate,  // after every OnFrame: routines resume here, before these hooks
    Tweens,       // after routines: tweens advance
    AfterLate,    // after every OnLateFrame: layout and rendering
    EndOfFrame,   // after destroyed objects have been freed
    // Not part of a frame: run before each frame by a driver on a virtual clock
    // (RunBetweenFrames), to wait for what real time would have finished meanwhile (the disk).
    BetweenFrames,
};

struct ApplicationSettings {
    int targetFrameRate = 60;
    int vSyncCount = 1;
    bool runInBackground = false;
    bool quitRequested = false;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();

    // Runs one frame of dt real seconds (scaled by the time scale for game time).
    void Step(float dt);
    // Headless stepping: n frames of dt seconds each, with the between-frames hooks before each.
    void RunFrames(int n, float dt = 1.0f / 60.0f);
    // Steps frames of dt until the game time has advanced by at least seconds.
    void RunSeconds(float seconds, float dt = 1.0f / 60.0f);
    bool inFrame() const { return inFrame_; }
    // The BetweenFrames hooks; drivers on a virtual clock call it before each Step.
    void RunBetweenFrames() { RunHooks(FramePhase::BetweenFrames); }

    // Time of the frame being run.
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float time() const { return time_; }
    float unscaledTime() const { return unscaledTime_; }
    int64_t frameCount() const { return frameCount_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    void SetFixedDeltaTime(float s) { fixedDeltaTime_ = s > 0 ? s : fixedDeltaTime_; }
    ApplicationSettings& application() { return app_; }

    int AddHook(FramePhase phase, std::function<void()> fn);
    void RemoveHook(int id);
    // Runs fn on the main thread at the start of the next frame (before the Input hooks).
    // Safe to call from any thread; this is how asynchronous work reports back.
    void Post(std::function<void()> fn);

    RoutineScheduler& routines() { return *routines_; }

    // Scenes. A new object without parent joins the active scene.
    Scene& CreateScene(const std::string& name);
    Scene* ActiveScene() const;
    void SetActiveScene(Scene* scene);
    Scene& PersistentScene() { return *persistent_; }
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
    // Destroys every root of the scene (now, or at the end of the frame) and removes the scene,
    // then tells the scene-unloaded listeners.
    void UnloadScene(Scene* scene);
    // Every loaded scene is unloaded except the persistent one; returns the new active scene.
    Scene& ReplaceScenes(const std::string& name);
    int AddSceneUnloadedListener(std::function<void(const std::string& sceneName)> fn);
    void RemoveSceneUnloadedListener(int id);

    // Visits every root object: the persistent ones first, then each scene in load order.
    template <class F>
    void ForEachRoot(F&& f) const;

    // Told whenever a component is disabled or destroyed (routines owned by it stop).
    int AddComponentStoppedListener(std::function<void(Component*)> fn);
    void RemoveComponentStoppedListener(int id);
    void NotifyStopped(Component* c);

    // Told first thing when the engine is destroyed, while every object still exists, so that
    // services driven by its hooks (tweens, routines) can let go of it.
    int AddShutdownListener(std::function<void()> fn);
    void RemoveShutdownListener(int id);

    // Frees the objects destroyed so far (the end-of-frame step); safe outside a frame.
    void FlushDestroyed();
    std::size_t liveComponentCount() const;

    // An engine-wide service of type T (constructed from this Engine&), made on first use and
    // freed with the engine after every object (the UI's canvases and its event system).
    template <class T>
    T& Service();

private:
    friend class GameObject;
    friend class Component;

    void RegisterComponent(Component* c);
    void UnregisterComponent(Component* c);
    void QueueDestroy(GameObject* obj);
    void QueueDestroy(Component* c);
    void RunHooks(FramePhase phase);
    void CompactComponents();
    void Start(Component* c);
    void DropAt(int list, std::size_t i);

    struct Hook {
        int id;
        FramePhase phase;
        std::function<void()> fn;
    };

    float deltaTime_ = 0, unscaledDeltaTime_ = 0, time_ = 0, unscaledTime_ = 0;
    float timeScale_ = 1, fixedDeltaTime_ = 0.02f, fixedAccumulator_ = 0;
    int64_t frameCount_ = 0;
    bool inFrame_ = false;
    ApplicationSettings app_;

    std::vector<Hook> hooks_;
    int nextHookId_ = 1;
    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;

    std::unique_ptr<Scene> persistent_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;
    std::vector<std::pair<int, std::function<void(const std::string&)>>> sceneUnloaded_;
    int nextListenerId_ = 1;
    std::vector<std::pair<int, std::function<void(Component*)>>> stoppedListeners_;
    std::vector<std::pair<int, std::function<void()>>> shutdownListeners_;

    std::vector<Component*> components_;  // creation order; null where one was freed
    // In creation order too: the components not started yet, and those that may use the fixed
    // step, the frame and the late frame (one that reaches the base hook leaves that list).
    enum { kUnstarted, kFixed, kFrame, kLate, kLists };
    std::vector<Component*> lists_[kLists];
    bool componentsHaveHoles_ = false;
    std::vector<Ref<GameObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    std::unique_ptr<RoutineScheduler> routines_;
    Engine* previous_ = nullptr;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> services_;
};

template <class T>
T& Engine::Service() {
    const std::type_index key(typeid(T));
    for (auto& [k, p] : services_)
        if (k == key) return *static_cast<T*>(p.get());
    auto made = std::make_shared<T>(*this);
    services_.emplace_back(key, made);
    return *made;
}

template <class F>
void Engine::ForEachRoot(F&& f) const {
    for (auto& r : persistent_->roots()) f(r.get());
    for (auto& s : scenes_)
        for (auto& r : s->roots()) f(r.get());
}

// Frame time of the current engine, for components.
namespace Time {
float deltaTime();
float unscaledDeltaTime();
float time();
int64_t frameCount();
}  // namespace Time
