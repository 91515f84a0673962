#pragma once
// The last day of a level is settled and the gold falls short of the rent. Two ways out: close
// the stall (a new game from level 1, reported by OverStroePanel) or watch a rewarded advert and
// go on to the next level with no gold.
#include <any>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/framework/UIBase.h"

class FoodItemSystem;
class PlayerModel;
class UIAnimator;

struct CollectNoEnoughMoneyPanelData {
    int needMoney = 0;     // the rent
    int playerGold = 0;    // the gold the player has
    int reachedLevel = 0;  // the current level
};

class CollectNoEnoughMoneyPanel : public UIBase {
  public:
    Ref<Text> text_needMoney;
    Ref<Button> btn_close;    // close the stall
    Ref<Button> btn_lookads;  // watch an advert
    FoodItemSystem* foodItemSystem = nullptr;
    PlayerModel* playerModel = nullptr;
    int needMoney = 0;
    int playerGold = 0;
    int reachedLevel = 0;
    Ref<UIAnimator> uiAnimator;

    void DoOpen(std::any data) override;

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;

  private:
    void OnBtnCloseClick();
    void OnBtnLookAdsClick();
    void OnAdRewarded();
    void CloseStall();
    void GoOnAfterAdvert();
};
