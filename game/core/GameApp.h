#pragma once
// Brings the game up in the scene "StartUp": adds the service components to its own object (which
// survives scene loads), creates the architecture, loads and instantiates the UI root "UI" and
// then sends StartUpCompletedEvent.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "game/core/GameArchitecture.h"

class Template;

class GameApp : public Component, public GameController {
  public:
    // False from the component's creation until start-up has completed.
    static inline bool On = false;
    // Why start-up could not go on (the built-in tables cannot be read, ...); empty while all is
    // well. The game then asks the engine to quit, and main() tells the player.
    static inline std::string StartUpFailure;

  protected:
    void OnCreate() override;
    void OnStart() override;

  private:
    Routine StartUp();

    // The loaded UI root; our asset loads hand out the asset itself as the handle.
    const Template* _handle = nullptr;
};
