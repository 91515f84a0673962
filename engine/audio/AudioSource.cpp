/*
 * Plays clips for a game object by keeping voice handles, one for the main sound and a list for
 * one-shots, and passing requests to the shared output. Starting a sound may open the output; the
 * other calls use it only if it is already open.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldBinder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

void AudioSource::BindFields(FieldBinder& b) {
    b.Field("clip", clip_);
    b.Field("volume", volume_);
    b.Field("loop", loop_);
}

// The clamped volume is kept even when nothing plays and is used by the next Play. One-shots
// already sounding keep the volume they started with.
void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (IAudioOutput* out = AudioOutput::Current(); out && voice_.valid()) out->SetVolume(voice_, volume_);
}

bool AudioSource::CanPlay() const {
    if (isActiveAndEnabled()) return true;
    Log::Warning("Cannot play a disabled audio source on {0}",
                 gameObject() ? gameObject()->name() : std::string("?"));
    return false;
}

void AudioSource::Play() {
    // Runs before the checks, so Play also ends the one-shots, and a refused Play leaves silence.
    Stop();
    if (!clip_ || !CanPlay()) return;
    voice_ = AudioOutput::Get().Play(*clip_, volume_, loop_);
}

void AudioSource::PlayOneShot(const AudioClip* clip, float volumeScale) {
    if (!clip || !CanPlay()) return;
    IAudioOutput& out = AudioOutput::Get();
    std::erase_if(oneShots_, [&](AudioVoice v) { return !out.IsPlaying(v); });
    // With a volume of 0.5, a scale of 1.5 gives 0.75 and a scale of 3 is capped at 1.
    AudioVoice v = out.Play(*clip, std::clamp(volume_ * volumeScale, 0.0f, 1.0f), false);
    if (v.valid()) oneShots_.push_back(v);
}

void AudioSource::Pause() {
    IAudioOutput* out = AudioOutput::Current();
    if (!out) return;
    if (voice_.valid()) out->Pause(voice_);
    for (AudioVoice v : oneShots_) out->Pause(v);
}

void AudioSource::UnPause() {
    IAudioOutput* out = AudioOutput::Current();
    if (!out) return;
    if (voice_.valid()) out->Resume(voice_);
    for (AudioVoice v : oneShots_) out->Resume(v);
}

void AudioSource::Stop() {
    if (IAudioOutput* out = AudioOutput::Current()) {
        if (voice_.valid()) out->Stop(voice_);
        for (AudioVoice v : oneShots_) out->Stop(v);
    }
    // Cleared even when no output is open, since the handles of a closed output are of no more
    // use.
    voice_ = {};
    oneShots_.clear();
}

bool AudioSource::isPlaying() const {
    IAudioOutput* out = AudioOutput::Current();
    if (!out) return false;
    if (voice_.valid() && out->IsPlaying(voice_)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(), [&](AudioVoice v) { return out->IsPlaying(v); });
}

void RegisterAudioComponents() { ComponentRegistry::Register<AudioSource>("AudioSource"); }
