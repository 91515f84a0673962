#pragma once
// The rent is paid: the next level's target and days. Its button ends the settlement and starts
// the next level with the food selection and a plate unlock, or, after the last level, opens
// GameWinPanel; then the panel says the stall is won instead of showing a next level.
#include <any>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/framework/UIBase.h"

class FoodItemSystem;
class PlayerModel;
class UIAnimator;

struct CollectedMoneyPanelData {
    int nextNeedMoney = 0;
    int nextRemainDay = 0;
};

class CollectedMoneyPanel : public UIBase {
  public:
    Ref<Text> text_nextNeedMoney;
    Ref<Text> text_nextRemainDay;
    Ref<Button> btn_next;
    // The next level's figures, and what shows in their place after the last level.
    Ref<GameObject> nextLevelView;
    Ref<GameObject> wonView;
    Ref<Text> btnNextLabel;
    FoodItemSystem* foodItemSystem = nullptr;
    PlayerModel* playerModel = nullptr;
    Ref<UIAnimator> uiAnimator;

    void DoOpen(std::any data) override;

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;

  private:
    void OnBtnNextClick();
    void NextLevel();
};
