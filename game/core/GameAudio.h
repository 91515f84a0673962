#pragma once
// Sound effects and music as the player's switches allow them; nothing without an audio manager.
#include <string>

class PlayerModel;

namespace GameAudio {
// Once, when the sound switch is on.
void PlayEffect(const std::string& name, const PlayerModel* player);
// Looping, when the music switch is on.
void PlayMusic(const std::string& name, const PlayerModel* player);
}  // namespace GameAudio
