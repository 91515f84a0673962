#pragma once
// The menu's confirmation before starting the game over. Restarting resets the game to level 1
// and leaves the menu open; the new game begins when the player starts it.
#include <any>

#include "engine/ui/Button.h"
#include "ui/framework/UIBase.h"

class FoodItemSystem;
class UIAnimator;

struct RestartPanelData {};

class RestartPanel : public UIBase {
  public:
    Ref<Button> restartButton;
    Ref<Button> closeButton;
    Ref<UIAnimator> uiAnimator;
    FoodItemSystem* foodItemSystem = nullptr;

    void DoOpen(std::any data) override;

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;

  private:
    void OnRestartButtonClick();
    void OnCloseButtonClick();
};
