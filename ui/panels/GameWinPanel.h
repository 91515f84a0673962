#pragma once
// The rent of the last level is paid: the game is won. Its button starts a new game from level 1
// at once.
#include <any>

#include "engine/ui/Button.h"
#include "ui/framework/UIBase.h"

class FoodItemSystem;
class UIAnimator;

struct GameWinPanelData {};

class GameWinPanel : public UIBase {
  public:
    Ref<Button> restartButton;  // optional in the template
    Ref<UIAnimator> uiAnimator;
    FoodItemSystem* foodItemSystem = nullptr;

    void DoOpen(std::any data) override;

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;

  private:
    void OnRestartButtonClick();
    void Restart();
};
