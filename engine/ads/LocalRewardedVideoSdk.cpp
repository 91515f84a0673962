/*
 * Acts out a rewarded video network inside the process: loading is a countdown and an advert is an
 * overlay built from a template. A placement moves from loading_ to ready_ in Tick, and from there
 * to showing_ in ShowRewardedVideo, until EndShowing clears it. Initialize must have accepted the
 * id and key before a load can start, and one advert plays at a time. Results go to the listener
 * through Emit. The first valid load hooks the object into the current engine, and the engine's
 * shutdown drops all of this progress.
 */
#include "engine/ads/LocalRewardedVideoSdk.h"

#include <algorithm>

#include "engine/ads/RewardedVideoAdView.h"
#include "engine/assets/AssetProvider.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace {

// True for an empty string as well, so the callers check the length themselves. Capital letters
// are refused.
bool AllLowerHex(const std::string& s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::unique_ptr<IRewardedVideoSdk>& SdkSlot() {
    static std::unique_ptr<IRewardedVideoSdk> sdk;
    return sdk;
}

}  // namespace

namespace Adverts {

IRewardedVideoSdk& Sdk() {
    auto& sdk = SdkSlot();
    if (!sdk) sdk = std::make_unique<LocalRewardedVideoSdk>();
    return *sdk;
}

// Setting null is allowed: the next Sdk call then creates the local SDK again.
void SetSdk(std::unique_ptr<IRewardedVideoSdk> sdk) {
    SdkSlot() = std::move(sdk);
}

// Null when another SDK has been set. With none set, the call to Sdk creates the local one first.
LocalRewardedVideoSdk* Local() {
    return dynamic_cast<LocalRewardedVideoSdk*>(&Sdk());
}

// Fourteen characters, the first a letter: "a0123456789bcd" passes, "10123456789bcd" does not. The
// size is tested first, so id[0] exists when it is read.
bool IsIdForm(const std::string& id) {
    return id.size() == 14 && id[0] >= 'a' && id[0] <= 'f' && AllLowerHex(id);
}

bool IsKeyForm(const std::string& key) {
    return key.size() == 33 && AllLowerHex(key);
}

}  // namespace Adverts

LocalRewardedVideoSdk::LocalRewardedVideoSdk() : events_(std::make_shared<RewardedVideoEvents>()) {}

// The hook and the shutdown listener capture this object, so they must not outlive it. Without an
// engine, either none was attached or OnEngineShutdown has already let go of everything.
LocalRewardedVideoSdk::~LocalRewardedVideoSdk() {
    if (!engine_) return;
    engine_->RemoveHook(hook_);
    engine_->RemoveShutdownListener(shutdownListener_);
    if (GameObject* o = overlay_.get()) GameObject::Destroy(o);
}

// Delivered at the start of the engine's next frame to the listener set by then.
template <class F>
void LocalRewardedVideoSdk::Emit(F&& deliver) {
    // The posted call shares ownership of the listener set, so it stays valid even if this SDK is
    // destroyed before delivery. With no engine the listener runs at once, inside the method that
    // emitted, so state should be settled before Emit is called.
    std::shared_ptr<RewardedVideoEvents> events = events_;
    auto call = [events, deliver = std::forward<F>(deliver)] { deliver(*events); };
    if (Engine* engine = Engine::Current())
        engine->Post(std::move(call));
    else
        call();
}

void LocalRewardedVideoSdk::Debug(const std::string& text) const {
    if (debug_) Log::Info("[AdSDK] " + text);
}

// The result is computed anew at each call, so a later call with a malformed id or key stops
// further loads.
void LocalRewardedVideoSdk::Initialize(const std::string& appId, const std::string& appKey) {
    initialized_ = Adverts::IsIdForm(appId) && Adverts::IsKeyForm(appKey);
    if (!initialized_) {
        Log::Error("[AdSDK] the application id or key is not of the network's form; no advert will load");
        return;
    }
    Debug("initialised for application " + appId);
}

// Assigns into the shared object instead of replacing the pointer; events already posted therefore
// reach the new listener.
void LocalRewardedVideoSdk::SetRewardedVideoEvents(RewardedVideoEvents events) {
    *events_ = std::move(events);
}

// Called at every load that passes the checks. Being attached to the same engine already ends it
// early, which prevents a second hook that would count the time down twice per frame.
void LocalRewardedVideoSdk::Attach() {
    Engine* engine = Engine::Current();
    if (!engine || engine == engine_) return;
    engine_ = engine;
    hook_ = engine->AddHook(FramePhase::AfterUpdate, [this] { Tick(); });
    shutdownListener_ = engine->AddShutdownListener([this] { OnEngineShutdown(); });
}

// No events are sent for loads or an advert cut off here. Clearing engine_ keeps the destructor
// from using an engine that has shut down, and lets Attach bind to a later one.
void LocalRewardedVideoSdk::OnEngineShutdown() {
    engine_ = nullptr;
    hook_ = shutdownListener_ = 0;
    loading_.clear();
    ready_.clear();
    showing_.clear();
    overlay_.Reset();
    view_.Reset();
}

// Shortens loads already under way but does not lengthen them: with 3 seconds left, a new value of
// 1 leaves 1, and a new value of 5 leaves 3. A negative value becomes 0, which completes loads at
// the next Tick.
void LocalRewardedVideoSdk::SetLoadSeconds(float seconds) {
    loadSeconds_ = seconds < 0 ? 0 : seconds;
    for (Loading& l : loading_) l.remaining = std::min(l.remaining, loadSeconds_);
}

// Failures are reported through loadFailed. A repeated request for a placement that is loading or
// ready returns without any event, as the first request already led or will lead to one. A
// placement whose advert is playing is no longer in ready_, so its next advert can be loaded
// meanwhile.
void LocalRewardedVideoSdk::LoadRewardedVideo(const std::string& placementId) {
    auto fail = [this, placementId](const std::string& error) {
        Debug("load of " + placementId + " failed: " + error);
        Emit([placementId, error](RewardedVideoEvents& e) {
            if (e.loadFailed) e.loadFailed(placementId, error);
        });
    };
    if (!initialized_) return fail("the SDK is not initialised");
    if (!Adverts::IsIdForm(placementId)) return fail("no such placement");
    bool underWay = std::any_of(loading_.begin(), loading_.end(),
                                [&](const Loading& l) { return l.placementId == placementId; });
    if (underWay || ready_.count(placementId)) {
        Debug("load of " + placementId + ": already loading or ready");
        return;
    }
    Attach();
    if (!engine_) return fail("no frame loop to load in");
    loading_.push_back({placementId, loadSeconds_});
    Debug("loading " + placementId);
}

void LocalRewardedVideoSdk::Tick() {
    float dt = engine_ ? engine_->deltaTime() : 0;
    // Finished ids are collected first, because erasing from loading_ inside the loop over it
    // would invalidate the iteration. A load of 0.5 seconds at 0.2 per frame goes 0.3, 0.1, -0.1
    // and is ready on the third Tick.
    std::vector<std::string> done;
    for (Loading& l : loading_) {
        l.remaining -= dt;
        if (l.remaining <= 0) done.push_back(l.placementId);
    }
    for (const std::string& id : done) {
        std::erase_if(loading_, [&](const Loading& l) { return l.placementId == id; });
        ready_.insert(id);
        Debug(id + " is ready");
        Emit([id](RewardedVideoEvents& e) {
            if (e.loaded) e.loaded(id);
        });
    }
}

// While an advert plays this is false for every placement, even one that has finished loading,
// matching the refusal in ShowRewardedVideo.
bool LocalRewardedVideoSdk::IsRewardedVideoReady(const std::string& placementId) {
    return showing_.empty() && ready_.count(placementId) > 0;
}

RewardedVideoAdView* LocalRewardedVideoSdk::view() const {
    return view_.get();
}

GameObject* LocalRewardedVideoSdk::overlay() const {
    return overlay_.get();
}

// The first two failures leave ready_ untouched. Once the placement is taken out, a template that
// is missing or has no view costs the advert, and the listener gets videoFailed followed by
// closed.
void LocalRewardedVideoSdk::ShowRewardedVideo(const std::string& placementId) {
    auto fail = [this, placementId](const std::string& error) {
        Debug("show of " + placementId + " failed: " + error);
        Emit([placementId, error](RewardedVideoEvents& e) {
            if (e.videoFailed) e.videoFailed(placementId, error);
        });
    };
    if (!showing_.empty()) return fail("an advert is already playing");
    if (!ready_.count(placementId)) return fail("no advert is ready");
    ready_.erase(placementId);  // an advert plays once

    const Template* tmpl = Assets::Load<Template>(template_);
    GameObject* overlay = tmpl ? tmpl->Instantiate(nullptr) : nullptr;
    RewardedVideoAdView* view = overlay ? overlay->GetComponent<RewardedVideoAdView>() : nullptr;
    if (!view) {
        // Nothing refers to this overlay yet, so it has to be destroyed here.
        if (overlay) GameObject::Destroy(overlay);
        fail("the advert cannot be shown");
        // The advert was used up; its closing lets the game ask for the next one.
        Emit([placementId](RewardedVideoEvents& e) {
            if (e.closed) e.closed(placementId);
        });
        return;
    }
    overlay->SetSurvivesSceneLoads();
    showing_ = placementId;
    overlay_ = overlay;
    view_ = view;
    view->onFinished = [this] {
        // Copied because delivery usually comes a frame later, when EndShowing may already have
        // cleared showing_.
        std::string id = showing_;
        Debug(id + " played to the end");
        Emit([id](RewardedVideoEvents& e) {
            if (e.videoEnded) e.videoEnded(id);
        });
    };
    // The two ways out differ only in the reward: closing grants it, skipping does not.
    view->onClose = [this] { EndShowing(true); };
    view->onSkip = [this] { EndShowing(false); };
    view->onAction = [this] { OnClicked(); };
    Debug("showing " + placementId);
    Emit([placementId](RewardedVideoEvents& e) {
        if (e.videoStarted) e.videoStarted(placementId);
    });
}

void LocalRewardedVideoSdk::OnClicked() {
    std::string id = showing_;
    Emit([id](RewardedVideoEvents& e) {
        if (e.clicked) e.clicked(id);
    });
}

// The check for an empty showing_ makes a second call for the same advert do nothing, so the
// reward is granted once. All state is cleared before Emit, so a listener that is called directly
// can already show another advert.
void LocalRewardedVideoSdk::EndShowing(bool rewarded) {
    if (showing_.empty()) return;
    std::string id = showing_;
    showing_.clear();
    view_.Reset();
    if (GameObject* o = overlay_.get()) GameObject::Destroy(o);
    overlay_.Reset();
    Debug(id + (rewarded ? " closed after the reward" : " skipped"));
    // Both callbacks sit in one delivery, so the reward always arrives before closed.
    Emit([id, rewarded](RewardedVideoEvents& e) {
        if (rewarded && e.rewardGranted) e.rewardGranted(id);
        if (e.closed) e.closed(id);
    });
}

// Ends the playing advert from code and does nothing when no view exists. FinishNow has to come
// first, because EndShowing drops the view and destroys its overlay.
void LocalRewardedVideoSdk::FinishShowing(bool rewarded) {
    RewardedVideoAdView* v = view_.get();
    if (!v) return;
    if (!rewarded) return EndShowing(false);
    v->FinishNow();
    EndShowing(true);
}
