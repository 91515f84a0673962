#pragma once
// The game's architecture: its models, the save utility and its systems, registered in this order
// and initialised models first.
#include "framework/Architecture.h"

class GameArchitecture : public Architecture<GameArchitecture> {
protected:
    void Init() override;
};

// What every controller of the game returns from GetArchitecture().
inline IArchitecture* GameArch() { return Architecture<GameArchitecture>::Interface(); }

// A controller role for the game's components, panels and states.
class GameController : public virtual IController {
public:
    IArchitecture* GetArchitecture() const override { return GameArch(); }
};
