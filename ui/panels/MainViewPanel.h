#pragma once
// The board screen on which a day is played: the container of the day's foods and gold labels,
// the plates with their drop areas, lock overlays and merge highlights, the customers, and the bag,
// shop, luck-star and start buttons. SetCanOperate is the one switch that allows or forbids the
// player's actions on the board. Opening it starts the day's show.
#include <any>
#include <functional>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/IUnRegister.h"
#include "ui/framework/UIBase.h"

class FoodItemSystem;
class NpcStateAnime;
class PlayerModel;
class SlotItem;
class UIAnimator;
class UIModel;

struct MainViewPanelData {
    int luckStarCnt = 0;
};

class MainViewPanel : public UIBase {
  public:
    int luckStarCnt = 0;  // declared for the record; the model's luck stars are shown
    UIModel* uiModel = nullptr;
    FoodItemSystem* foodItemSystem = nullptr;
    PlayerModel* playerModel = nullptr;
    Ref<Text> luckStarCntText;
    Ref<Text> dayResultText;  // the line that tells the day's result after its settlement
    Ref<GameObject> ItemContent;
    std::vector<Ref<GameObject>> MergeHitBg;  // one per plate, plate order
    std::vector<Ref<GameObject>> LockHitBg;   // one per plate, plate order
    Ref<Button> bagBtn;
    Ref<Button> startBtn;
    Ref<Button> luckStarBtn;
    Ref<Button> shopBtn;
    std::vector<Ref<NpcStateAnime>> npc;
    Ref<UIAnimator> uiAnimator;
    // The plates' drop areas, plate order; a locked plate's area takes no rays.
    std::vector<Ref<SlotItem>> slots;

    void SetCanOperate(bool value);
    // The switch, and no merge animating on the board.
    bool CanOperate() const;
    // The buttons follow CanOperate().
    void RefreshControls();
    void RefreshLockDisplay();
    // "今日收入 N 金币，距房租还差 M" over the board and the panels above it for two seconds; it
    // takes no input.
    void ShowDayResult(int earned, int missing);
    // Unlocks the plate in the model and animates it; onComplete runs exactly once.
    void UnlockGridWithAnimation(int gridIndex, std::function<void()> onComplete);
    void PlayUnlockGridAnimation(int gridIndex, std::function<void()> onComplete);

    void DoOpen(std::any data) override;
    void DoClose() override;

    void OnBagBtn();
    void OnShopBtn();
    void OnStartBtn();
    void OnLuckStarBtn();

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    void OnLuckStarChanged(int n);
    void UpdateSlotTargets();

    bool canOperate = false;
    CustomUnRegister luckStarHandle;
    // Each lock overlay's resting place and size: an unlock animation cut short (the board left
    // for the menu stops every tween) must not leave an overlay shaken, shrunk or faded.
    std::vector<std::pair<Vector3, Vector3>> lockRest;
    int dayResultShown_ = 0;  // a newer line is not hidden by the timer of an older one
};
