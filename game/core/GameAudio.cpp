/*
 * Forwards a sound name to the audio manager along with the matching player switch. The manager is
 * called even when the switch is off, and a null player counts as off.
 */
#include "game/core/GameAudio.h"

#include "game/core/PlayerModel.h"
#include "services/AudioManager.h"

namespace GameAudio {

void PlayEffect(const std::string& name, const PlayerModel* player) {
    if (AudioManager* audio = AudioManager::Instance())
        audio->PlayAudioByName(name, player && player->soundSwitch, 1, false);
}

void PlayMusic(const std::string& name, const PlayerModel* player) {
    if (AudioManager* audio = AudioManager::Instance())
        audio->PlayAudioByName(name, player && player->musicSwitch, 1, true);
}

}  // namespace GameAudio
