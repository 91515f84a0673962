/*
 * Plays sounds as bookkeeping against a clock. Play measures the clip through Duration and records
 * when the voice began; Pause, Resume and IsPlaying compare that record with the clock at the
 * moment they are called, so nothing runs in between and no callback marks an end. A finished
 * voice stays in voices_ until Stop removes it or the next Play sweeps it out.
 */
#include "engine/audio/SilentAudioOutput.h"

#include <SDL.h>

#include <chrono>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

SilentAudioOutput::SilentAudioOutput(Clock clock) : clock_(std::move(clock)) {
    if (!clock_) {
        // The fallback clock counts from construction, so its readings start near 0.
        auto start = std::chrono::steady_clock::now();
        clock_ = [start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
    }
}

double SilentAudioOutput::Duration(const AudioClip& clip) {
    auto it = decoded_.find(&clip);
    if (it != decoded_.end()) {
        const Decoded& d = it->second;
        if (d.name == clip.name && d.bytes == clip.data.data() && d.size == clip.data.size())
            return d.seconds;
        decoded_.erase(it);
    }
    // The -1 is cached too, so a clip that cannot be decoded is tried and logged once, not at each
    // Play.
    Decoded d{clip.name, clip.data.data(), clip.data.size(), -1};
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(clip.data.data(), static_cast<int>(clip.data.size()));
    if (rw && SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) {
        int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
        // For 16-bit stereo at 44100 Hz a frame is 16 / 8 * 2 = 4 bytes, so 176400 bytes last 1
        // second.
        if (frameBytes > 0 && spec.freq > 0) d.seconds = static_cast<double>(length) / frameBytes / spec.freq;
        SDL_FreeWAV(buffer);
    }
    if (d.seconds < 0) Log::Warning("Cannot decode the audio clip '{0}': {1}", clip.name, SDL_GetError());
    return decoded_.emplace(&clip, std::move(d)).first->second.seconds;
}

bool SilentAudioOutput::Ended(const Voice& v, double now) const {
    if (v.loop) return false;
    // While paused, time is read as of the pause, so a paused voice cannot run out.
    double elapsed = (v.paused ? v.pausedAt : now) - v.startedAt;
    return elapsed >= v.length;
}

AudioVoice SilentAudioOutput::Play(const AudioClip& clip, float, bool loop) {
    double length = Duration(clip);
    if (length < 0) return {};
    double now = clock_();
    std::erase_if(voices_, [&](auto& entry) { return Ended(entry.second, now); });
    AudioVoice v{-1, AudioOutput::NewVoiceId()};
    voices_[v.id] = Voice{length, loop, now, false, 0};
    return v;
}

void SilentAudioOutput::Pause(AudioVoice voice) {
    auto it = voices_.find(voice.id);
    double now = clock_();
    if (it == voices_.end() || it->second.paused || Ended(it->second, now)) return;
    it->second.paused = true;
    it->second.pausedAt = now;
}

void SilentAudioOutput::Resume(AudioVoice voice) {
    auto it = voices_.find(voice.id);
    if (it == voices_.end() || !it->second.paused) return;
    double now = clock_();
    // Started at 10, paused at 12 and resumed at 15, a voice gets startedAt 13: 2 seconds have
    // still been played.
    it->second.startedAt += now - it->second.pausedAt;
    it->second.paused = false;
}

void SilentAudioOutput::Stop(AudioVoice voice) {
    voices_.erase(voice.id);
}

bool SilentAudioOutput::IsPlaying(AudioVoice voice) {
    auto it = voices_.find(voice.id);
    return it != voices_.end() && !it->second.paused && !Ended(it->second, clock_());
}
