#pragma once
// A tapped plate lock: the plate is earned by paying rents, or unlocked now for a luck star.
// Without a star it opens GetLuckStarPanel above itself.
#include <any>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/framework/UIBase.h"

class PlayerModel;
class UIAnimator;
class UIModel;

struct UnLockFoodSlotPanelData {
    int gridIndex = 0;  // the plate that was tapped
};

class UnLockFoodSlotPanel : public UIBase {
  public:
    static constexpr int UNLOCK_COST = 1;

    // Each optional in the template.
    Ref<Text> costText;
    Ref<Text> descText;
    Ref<Button> unlockBtn;
    Ref<Button> closeBtn;
    Ref<UIAnimator> uiAnimator;
    PlayerModel* playerModel = nullptr;
    UIModel* uiModel = nullptr;
    int gridIndex = 0;

    void DoOpen(std::any data) override;

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;

  private:
    void UpdateDisplay();
    void OnUnlockClick();
    void OnCloseClick();
};
