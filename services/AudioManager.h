#pragma once
// Plays the game's music and sound effects by name (AudioDef). Every clip is loaded when the
// manager is created; each request plays on its own audio player taken from the pool and parked
// under "[AudioContainer]" while in use. One-shot players go back to the pool in the frame after
// their sound ended; looping ones stay until stopped. A paused player counts as not playing, so
// only looping sounds can be paused and resumed. Names without a loaded clip do nothing.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "services/MySingleToBase.h"

struct AudioClip;
class AudioSource;
class GameObject;
class Template;

class AudioManager : public MySingleToBase<AudioManager> {
  public:
    // Nothing when play is false (the player's switch is off) or the name has no clip.
    void PlayAudioByName(const std::string& name, bool play, float volume, bool loop);
    // Stops the players of that name's clip and returns them to the pool.
    void StopAudioByName(const std::string& name);
    // Returns every player in use to the pool, last to first.
    void StopAllAudio();
    void PauseAudioByName(const std::string& name);
    void ResumeAudioByName(const std::string& name);
    bool IsAudioPlaying(const std::string& name) const;

    // Plays the clip on a new player from the pool; nothing for a null clip.
    void PlayAudio(const AudioClip* clip, float volume, bool loop);

    // The player template "Audio", loaded each time it is read (the loader returns the same object).
    static const Template* audioPrefab();

    static inline const std::string kContainerName = "[AudioContainer]";

    // The players in use, in start order.
    const std::vector<Ref<AudioSource>>& audioSourcesList() const { return audioSourcesList_; }
    // Every AudioDef name; null where the clip could not be loaded.
    const std::map<std::string, const AudioClip*>& audioClipsDic() const { return audioClipsDic_; }
    GameObject* audioContainer() const { return audioContainer_.get(); }

  protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

  private:
    // The loaded clip of a name, or null.
    const AudioClip* ClipOf(const std::string& name) const;
    void ReturnToPool(AudioSource* source);

    std::vector<Ref<AudioSource>> audioSourcesList_;
    std::map<std::string, const AudioClip*> audioClipsDic_;
    Ref<GameObject> audioContainer_;
    bool prefabMissingLogged_ = false;
};
