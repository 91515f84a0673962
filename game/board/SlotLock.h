#pragma once
// The lock over a locked plate: a tap opens the plate-unlock panel for its plate, but only in the
// serving state while the player may act.
#include "engine/core/Component.h"
#include "engine/core/FieldBinder.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "game/core/GameArchitecture.h"

class FoodItemSystem;
class UIModel;

class SlotLock : public Component, public GameController {
  public:
    int gridIndex = 0;
    Ref<Button> lockButton;

    void SetGridIndex(int index) { gridIndex = index; }

    void BindFields(FieldBinder& b) override { b.Field("gridIndex", gridIndex); }

  protected:
    void OnCreate() override;
    void OnStart() override;

  private:
    void OnLockClick();

    FoodItemSystem* foodItemSystem = nullptr;
    UIModel* uiModel = nullptr;
};
