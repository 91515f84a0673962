#pragma once
// Sound without a device: nothing is heard, but every sound "plays" for its clip's length on a
// clock, so that starting, ending, pausing and stopping behave as with speakers.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioOutput.h"

class SilentAudioOutput : public IAudioOutput {
  public:
    // Seconds, never going back. Null: the steady real-time clock, as a device would play.
    // Headless runs and tests pass the engine's virtual clock instead.
    using Clock = std::function<double()>;
    explicit SilentAudioOutput(Clock clock = nullptr);

    AudioVoice Play(const AudioClip& clip, float volume, bool loop) override;
    void Pause(AudioVoice voice) override;
    void Resume(AudioVoice voice) override;
    void Stop(AudioVoice voice) override;
    void SetVolume(AudioVoice, float) override {}
    bool IsPlaying(AudioVoice voice) override;
    std::string Name() const override { return "silent"; }

    // The clip's length in seconds (its WAV header), or a negative number when it cannot be decoded.
    double Duration(const AudioClip& clip);

  private:
    struct Voice {
        double length = 0;
        bool loop = false;
        double startedAt = 0;  // moved on by the time spent paused
        bool paused = false;
        double pausedAt = 0;
    };
    bool Ended(const Voice& v, double now) const;

    struct Decoded {
        std::string name;
        const uint8_t* bytes = nullptr;
        std::size_t size = 0;
        double seconds = -1;
    };
    Clock clock_;
    std::unordered_map<uint64_t, Voice> voices_;
    std::unordered_map<const AudioClip*, Decoded> decoded_;
};
