#pragma once
// The game's requests to the audio manager in one place. While no audio manager exists (before
// start-up adds it, in tests that run without one, or in a build without audio) they do nothing.
#include <functional>
#include <string>

#if __has_include("services/AudioManager.h")
#include "services/AudioDef.h"
#include "services/AudioManager.h"
#define FOODSTALL_HAS_AUDIO_MANAGER 1
#else
// The clip names the game asks for, until the audio service brings the full list.
struct AudioDef {
    struct Music {
        static inline const std::string Main1 = "main";
        static inline const std::string Main2 = "main1";
    };
    struct FxSound {
        static inline const std::string uishow = "uishow";
        static inline const std::string close_window = "close_window";
    };
};
#endif

namespace GameAudio {

// Sees every play request as it is made, switched off or not (tests listen here).
inline std::function<void(const std::string& name, bool play, float volume, bool loop)>& RequestListener() {
    static std::function<void(const std::string&, bool, float, bool)> listener;
    return listener;
}

inline void PlayAudioByName(const std::string& name, bool play, float volume, bool loop) {
    if (RequestListener()) RequestListener()(name, play, volume, loop);
#ifdef FOODSTALL_HAS_AUDIO_MANAGER
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudioByName(name, play, volume, loop);
#else
    (void)name, (void)play, (void)volume, (void)loop;
#endif
}

inline void StopAudioByName(const std::string& name) {
#ifdef FOODSTALL_HAS_AUDIO_MANAGER
    if (AudioManager* audio = AudioManager::Instance()) audio->StopAudioByName(name);
#else
    (void)name;
#endif
}

}  // namespace GameAudio
