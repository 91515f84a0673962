/*
 * Plays clips on pooled player objects and tracks the players in use in audioSourcesList_.
 * OnCreate fills the name-to-clip map, PlayAudio takes a player from PoolManager and lists it, and
 * OnFrame or a stop call gives it back. Calls by name resolve the name to a clip and compare clip
 * pointers, so they also reach sounds started through PlayAudio with that clip. ReturnToPool
 * leaves the list alone; its callers remove the entry.
 */
#include "services/AudioManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "services/AudioDef.h"
#include "services/PoolManager.h"
#include "services/ResourcesManager.h"

// The pool is keyed by this pointer, so taking and returning must both use it for a player to be
// found again.
const Template* AudioManager::audioPrefab() {
    return ResourcesManager::Load<Template>("Audio");
}

void AudioManager::OnCreate() {
    MySingleToBase::OnCreate();
    if (Engine* engine = Engine::Current())
        engine->ForEachRoot([this](GameObject* g) {
            // Takes over the first live container already among the roots instead of making a
            // second one.
            if (!audioContainer_ && g->name() == kContainerName && !g->IsDestroying()) audioContainer_ = g;
        });
    if (!audioContainer_) {
        GameObject* container = GameObject::Create(kContainerName);
        container->SetSurvivesSceneLoads();
        audioContainer_ = container;
    }
    // A failed load is still entered, as null, and ClipOf then answers the same as for an unknown
    // name.
    for (const char* name : AudioDef::Music::All)
        audioClipsDic_.emplace(name, ResourcesManager::Load<AudioClip>(name));
    for (const char* name : AudioDef::FxSound::All)
        audioClipsDic_.emplace(name, ResourcesManager::Load<AudioClip>(name));
}

void AudioManager::OnDestroy() {
    MySingleToBase::OnDestroy();
    audioClipsDic_.clear();
}

void AudioManager::OnFrame() {
    // Runs backwards because entries are erased on the way: removing index 1 of three shifts only
    // index 2, which was already visited.
    for (int i = static_cast<int>(audioSourcesList_.size()) - 1; i >= 0; --i) {
        AudioSource* source = audioSourcesList_[i].get();
        if (!source) {
            // Destroyed with its object: no longer in use.
            audioSourcesList_.erase(audioSourcesList_.begin() + i);
            continue;
        }
        // A looping source is kept even when it is not playing, so a paused loop stays listed
        // until it is resumed or stopped.
        if (source->isPlaying() || !source->clip() || source->loop()) continue;
        ReturnToPool(source);
        audioSourcesList_.erase(audioSourcesList_.begin() + i);
    }
}

const AudioClip* AudioManager::ClipOf(const std::string& name) const {
    auto it = audioClipsDic_.find(name);
    return it == audioClipsDic_.end() ? nullptr : it->second;
}

void AudioManager::ReturnToPool(AudioSource* source) {
    source->Stop();
    GameObject* obj = source->gameObject();
    if (obj && !obj->IsDestroying()) PoolManager::Instance().PushObj(audioPrefab(), obj);
}

void AudioManager::PlayAudioByName(const std::string& name, bool play, float volume, bool loop) {
    if (!play) return;
    if (const AudioClip* clip = ClipOf(name)) PlayAudio(clip, volume, loop);
}

void AudioManager::PlayAudio(const AudioClip* clip, float volume, bool loop) {
    if (!clip) return;
    GameObject* player = PoolManager::Instance().GetObj(audioPrefab());
    if (!player) {
        if (!prefabMissingLogged_) Log::Error("AudioManager: the template \"Audio\" cannot be loaded");
        prefabMissingLogged_ = true;
        return;
    }
    // GetObj returns the player without a parent; with no container to hold it, it must outlive
    // scene loads by itself.
    if (GameObject* container = audioContainer_.get(); container && !container->IsDestroying())
        player->SetParent(container, false);
    else
        player->SetSurvivesSceneLoads();
    AudioSource* source = player->GetOrAddComponent<AudioSource>();
    audioSourcesList_.emplace_back(source);
    // A reused player may still carry the settings of its last sound, so clip, volume and loop are
    // all set before Play.
    source->SetClip(clip);
    source->SetVolume(volume);
    source->SetLoop(loop);
    source->Play();
}

void AudioManager::StopAudioByName(const std::string& name) {
    const AudioClip* clip = ClipOf(name);
    if (!clip) return;
    for (int i = static_cast<int>(audioSourcesList_.size()) - 1; i >= 0; --i) {
        AudioSource* source = audioSourcesList_[i].get();
        if (!source || source->clip() != clip) continue;
        ReturnToPool(source);
        audioSourcesList_.erase(audioSourcesList_.begin() + i);
    }
}

void AudioManager::StopAllAudio() {
    for (int i = static_cast<int>(audioSourcesList_.size()) - 1; i >= 0; --i)
        if (AudioSource* source = audioSourcesList_[i].get()) ReturnToPool(source);
    // Nothing is erased inside the loop; entries whose source is gone are dropped here with the
    // rest.
    audioSourcesList_.clear();
}

void AudioManager::PauseAudioByName(const std::string& name) {
    const AudioClip* clip = ClipOf(name);
    if (!clip) return;
    for (auto& ref : audioSourcesList_)
        if (AudioSource* source = ref.get(); source && source->clip() == clip) source->Pause();
}

void AudioManager::ResumeAudioByName(const std::string& name) {
    const AudioClip* clip = ClipOf(name);
    if (!clip) return;
    for (auto& ref : audioSourcesList_)
        if (AudioSource* source = ref.get(); source && source->clip() == clip) source->UnPause();
}

bool AudioManager::IsAudioPlaying(const std::string& name) const {
    const AudioClip* clip = ClipOf(name);
    if (!clip) return false;
    for (auto& ref : audioSourcesList_)
        if (AudioSource* source = ref.get(); source && source->clip() == clip && source->isPlaying())
            return true;
    return false;
}
