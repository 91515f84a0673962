#pragma once
// The bar above the board: the player's gold (counted up with a short pulse on gains), the level's
// rent and the days left, a button back to the menu and one for the how-to-play tip.
#include <any>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/IUnRegister.h"
#include "ui/framework/UIBase.h"

class FoodItemSystem;
class PlayerModel;
class UIModel;

struct TopViewPanelData {
    int needMoney = 0;
    int remainDay = 0;
    int currentMoney = 0;
};

class TopViewPanel : public UIBase {
  public:
    Ref<Text> needMoneyText;
    Ref<Text> remainDayText;
    Ref<Text> currentMoneyText;  // the animated counter; gold labels fly to it
    Ref<Button> top_return;
    Ref<Button> top_howtoplay;
    UIModel* uiModel = nullptr;
    FoodItemSystem* foodItemSystem = nullptr;
    int displayedMoney = 0;
    int targetMoney = 0;
    Vector3 baseScale{1, 1, 1};
    Color baseColor = Color::white();
    PlayerModel* playerModel = nullptr;

    // A gain arriving at the counter: counts up to it.
    void AddMoney(int amount);
    void UpdateMoney(int newMoney);
    // The remaining days after a settlement; one day left plays the warning.
    void UpdateRemainDay(int remainDay);
    bool IsCounting() const { return static_cast<bool>(moneyAnimCoroutine); }

    void DoOpen(std::any data) override;
    void OnBackKey() override { Ontop_return(); }

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    void OnPlayerGoldChange(int v);
    void OnTargetGoldChange(int v);
    void OnRemainingRoundsChange(int v);
    void Ontop_return();
    void Ontop_howtoplay();
    void RestartCounter();
    Routine MoneyChangeAnimation();
    bool MayAct() const;

    RoutineHandle moneyAnimCoroutine;
    CustomUnRegister goldHandle, targetHandle, roundsHandle;
};
