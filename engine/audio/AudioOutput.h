#pragma once
// The sound output behind AudioSource. One output serves the process: SDL_mixer on the audio
// device, SDL_mixer on the dummy driver when there is no device, or a silent output that still
// keeps time, so that sounds start, end, pause and stop the same way with or without speakers.
#include <cstdint>
#include <memory>
#include <string>

struct AudioClip;

// One playing sound. A handle stays valid after its sound ended; it then simply answers "not
// playing", and never refers to a later sound that reuses its channel.
struct AudioVoice {
    int channel = -1;
    uint64_t id = 0;
    bool valid() const { return id != 0; }
};

class IAudioOutput {
  public:
    virtual ~IAudioOutput() = default;
    // Starts the clip at volume 0..1, forever when loop is set. An empty voice when the clip
    // cannot be decoded (logged once per clip). Clips are decoded once and kept.
    virtual AudioVoice Play(const AudioClip& clip, float volume, bool loop) = 0;
    virtual void Pause(AudioVoice voice) = 0;
    virtual void Resume(AudioVoice voice) = 0;
    virtual void Stop(AudioVoice voice) = 0;
    virtual void SetVolume(AudioVoice voice, float volume) = 0;
    // Sounding now: false once it ended or was stopped, and while it is paused.
    virtual bool IsPlaying(AudioVoice voice) = 0;
    // "silent", or the SDL audio driver in use ("pulseaudio", "dummy", ...).
    virtual std::string Name() const = 0;
};

namespace AudioOutput {

// The process's output, opened on first use with OpenDevice("dummy").
IAudioOutput& Get();
// The output if one is open, else null (a closed output has no sounds to stop or ask about).
IAudioOutput* Current();
// Replaces the output (tests, headless runs); null closes it, and the next Get opens the device
// again. Close it before SDL_Quit. Voices of the old output answer "not playing" afterwards.
void Set(std::unique_ptr<IAudioOutput> output);

// SDL_mixer on the configured driver; without a device, on fallbackDriver (when not null);
// failing both, the silent output. Logs one line saying which it got. Close the current output
// first (Set(nullptr)): only one mixer can be open.
std::unique_ptr<IAudioOutput> OpenDevice(const char* fallbackDriver);

// A fresh voice id, unique across outputs.
uint64_t NewVoiceId();

}  // namespace AudioOutput
