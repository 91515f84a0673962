#pragma once
// The last day of a level is settled and the gold covers the rent: shows the rent and the next
// level's target and days (on the last level, that paying wins the stall instead); its button pays
// the rent and leads to CollectedMoneyPanel.
#include <any>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/framework/UIBase.h"

class PlayerModel;
class UIAnimator;

struct CollectEnoughMoneyPanelData {
    int needMoney = 0;      // the level's target gold
    int nextNeedMoney = 0;  // the next level's target
    int nextRemainDay = 0;  // the next level's days
};

class CollectEnoughMoneyPanel : public UIBase {
  public:
    Ref<Text> text_needMoney;
    Ref<Text> text_nextNeedMoney;
    Ref<Text> text_nextRemainDay;
    Ref<Text> text_btnNeedMoney;
    Ref<Button> btn_next;
    Ref<GameObject> nextLevelView;
    Ref<GameObject> wonView;
    PlayerModel* playerModel = nullptr;
    int needMoney = 0;
    int nextNeedMoney = 0;
    int nextRemainDay = 0;
    Ref<UIAnimator> uiAnimator;

    void DoOpen(std::any data) override;

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;

  private:
    void OnBtnNextClick();
};
