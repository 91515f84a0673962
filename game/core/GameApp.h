#pragma once
// Brings the game up in the scene "StartUp": adds the service components to its own object (which
// survives scene loads), creates the architecture, loads and instantiates the UI root "UI" and
// then sends StartUpCompletedEvent.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "game/core/GameArchitecture.h"

class Template;

class GameApp : public Component, public GameController {
  public:
    // False from the component's creation until start-up has completed.
    static inline bool On = false;

  protected:
    void OnCreate() override;
    void OnStart() override;

  private:
    Routine StartUp();

    // The loaded UI root; our asset loads hand out the asset itself as the handle.
    const Template* _handle = nullptr;
};
