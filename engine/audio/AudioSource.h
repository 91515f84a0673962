#pragma once
// Plays a clip through the process's audio output. A source plays one sound at a time (Play
// restarts it) plus any number of overlapping one-shots. Deactivating or destroying the object
// stops the sound, so a pooled player falls silent when it is parked.
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/core/Component.h"

struct AudioClip;

class AudioSource : public Component {
  public:
    const AudioClip* clip() const { return clip_; }
    void SetClip(const AudioClip* clip) { clip_ = clip; }
    float volume() const { return volume_; }
    // 0..1; also changes the sound playing now.
    void SetVolume(float volume);
    bool loop() const { return loop_; }
    // Takes effect at the next Play.
    void SetLoop(bool loop) { loop_ = loop; }

    // Plays the clip from its start. Nothing without a clip; refused (a warning) when the source
    // is not active and enabled, since nothing would stop it then.
    void Play();
    // Plays clip once at volume * volumeScale beside whatever is playing.
    void PlayOneShot(const AudioClip* clip, float volumeScale = 1.0f);
    void Pause();
    void UnPause();
    void Stop();
    // Some sound of this source is audible now; false while paused.
    bool isPlaying() const;

    void BindFields(FieldBinder& b) override;

  protected:
    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

  private:
    bool CanPlay() const;

    const AudioClip* clip_ = nullptr;
    float volume_ = 1.0f;
    bool loop_ = false;
    AudioVoice voice_;
    std::vector<AudioVoice> oneShots_;
};

// Registers the sound components under the names templates use. Calling it again is harmless.
void RegisterAudioComponents();
