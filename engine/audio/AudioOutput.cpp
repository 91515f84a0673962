/*
 * Holds the process's single audio output and chooses which kind to open. Get opens one on demand,
 * while Current only looks. OpenDevice tries the configured driver, then the fallback, then
 * settles for silence, so it does not return null.
 */
#include "engine/audio/AudioOutput.h"

#include <SDL.h>

#include <atomic>

#include "engine/audio/SdlMixerOutput.h"
#include "engine/audio/SilentAudioOutput.h"
#include "engine/core/Log.h"

namespace {

// A function-local static is created on first use, whatever the order in which other files'
// statics are set up.
std::unique_ptr<IAudioOutput>& slot() {
    static std::unique_ptr<IAudioOutput> output;
    return output;
}

}  // namespace

namespace AudioOutput {

IAudioOutput& Get() {
    auto& out = slot();
    if (!out) out = OpenDevice("dummy");
    return *out;
}

IAudioOutput* Current() {
    return slot().get();
}

void Set(std::unique_ptr<IAudioOutput> output) {
    // Close the old one first: only one mixer can be open.
    slot().reset();
    slot() = std::move(output);
}

std::unique_ptr<IAudioOutput> OpenDevice(const char* fallbackDriver) {
    std::string error;
    if (auto out = SdlMixerOutput::Open(error)) {
        Log::Info("Audio output: {0}", out->Name());
        return out;
    }
    if (fallbackDriver) {
        // The hint overrides SDL_AUDIODRIVER for this one attempt only.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, fallbackDriver, SDL_HINT_OVERRIDE);
        std::string fallbackError;
        auto out = SdlMixerOutput::Open(fallbackError);
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (out) {
            Log::Warning("No audio device ({0}); sound goes to the {1} driver and is not heard", error,
                         out->Name());
            return out;
        }
        // Both reasons end up in one warning, the configured driver's first.
        error += "; " + std::string(fallbackDriver) + ": " + fallbackError;
    }
    Log::Warning("No audio output ({0}); sound is silent", error);
    return std::make_unique<SilentAudioOutput>();
}

// Counting starts at 1 because id 0 marks an empty voice. The counter belongs to no output, so
// replacing the output does not repeat ids.
uint64_t NewVoiceId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

}  // namespace AudioOutput
