#pragma once
// The game is lost: the gold the player had, the rent and the level reached. The reset to level 1
// was done before it opened; its button starts the first day at once.
#include <any>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/framework/UIBase.h"

class FoodItemSystem;
class UIAnimator;

struct OverStroePanelData {
    int finalGold = 0;
    int targetGold = 0;
    int reachedLevel = 0;
};

class OverStroePanel : public UIBase {
  public:
    // Each optional in the template.
    Ref<Text> finalGoldText;
    Ref<Text> targetGoldText;
    Ref<Text> levelText;
    Ref<Button> restartButton;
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
