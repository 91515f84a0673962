#pragma once
// Sound through SDL_mixer: every sound, music included, is a decoded chunk on a mixer channel.
// Only one can be open at a time, since the mixer is process-wide.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioOutput.h"

struct Mix_Chunk;

class SdlMixerOutput : public IAudioOutput {
  public:
    // Opens the audio subsystem and the mixer on the driver SDL picks (SDL_AUDIODRIVER); null,
    // with the reason in error, when that fails.
    static std::unique_ptr<SdlMixerOutput> Open(std::string& error);
    ~SdlMixerOutput() override;
    SdlMixerOutput(const SdlMixerOutput&) = delete;
    SdlMixerOutput& operator=(const SdlMixerOutput&) = delete;

    AudioVoice Play(const AudioClip& clip, float volume, bool loop) override;
    void Pause(AudioVoice voice) override;
    void Resume(AudioVoice voice) override;
    void Stop(AudioVoice voice) override;
    void SetVolume(AudioVoice voice, float volume) override;
    bool IsPlaying(AudioVoice voice) override;
    std::string Name() const override { return driver_; }

    int channelCount() const { return static_cast<int>(channelVoice_.size()); }

    static constexpr int kInitialChannels = 16;
    // Beyond this many sounds at once a new one is dropped rather than growing without end.
    static constexpr int kMaxChannels = 1024;

  private:
    SdlMixerOutput() = default;
    Mix_Chunk* Chunk(const AudioClip& clip);
    int FreeChannel();
    // The channel of a voice that still owns it, or -1.
    int ChannelOf(AudioVoice voice) const;

    // Decoded clips, keyed by the clip; the name and bytes tell a clip from a later one that
    // happens to reuse the address after the asset cache was cleared.
    struct Decoded {
        std::string name;
        const uint8_t* bytes = nullptr;
        std::size_t size = 0;
        Mix_Chunk* chunk = nullptr;  // null: cannot be decoded
    };
    std::unordered_map<const AudioClip*, Decoded> decoded_;
    std::vector<uint64_t> channelVoice_;  // the voice started last on each channel
    std::string driver_;
    bool capWarned_ = false;
};
