#pragma once
// Between two days: up to three offered foods with picture, name, description and rarity. The
// player marks one and confirms it (it goes into the bag), skips, looks into the bag or watches an
// advert for a new offer. Closing unlocks the next plate when a new level began, then starts the
// next day.
#include <any>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/board/SelectableFoodData.h"
#include "ui/framework/UIBase.h"

class FoodItemSprite;
class FoodItemSystem;
class PlayerModel;
class UIAnimator;
class UIModel;

struct SelectItemPanelData {
    std::vector<SelectableFoodData> selectableFoods;
    bool shouldUnlockGrid = false;
};

class SelectItemPanel : public UIBase {
  public:
    static constexpr int kSlots = 3;

    // Slot i (0 to 2) is the template's foodItem{i+1}, foodSprite{i+1}, ...
    std::array<Ref<GameObject>, kSlots> foodItem;
    std::array<Ref<FoodItemSprite>, kSlots> foodSprite;
    std::array<Ref<Text>, kSlots> foodName, foodDesc, foodRarity;
    std::array<Ref<Button>, kSlots> selectBtn;
    std::array<Ref<GameObject>, kSlots> selectMark;
    Ref<Button> skipBtn, refreshBtn, confirmBtn, bagBtn;
    Ref<GameObject> foodContainer;
    FoodItemSystem* foodItemSystem = nullptr;
    PlayerModel* playerModel = nullptr;
    UIModel* uiModel = nullptr;
    std::vector<SelectableFoodData> currentFoods;
    bool isRefreshing = false;
    bool isSelected = false;
    int selectedIndex = -1;
    bool shouldUnlockGrid = false;
    Ref<UIAnimator> uiAnimator;

    static std::string GetRarityText(int rarityLV);

    void DoOpen(std::any data) override;
    void DoClose() override;

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;

  private:
    void UpdateConfirmButtonState();
    void DisplayFoods();
    void DisplayFoodItem(int i, const SelectableFoodData& food);
    void ShowSelectMark(int i);
    void OnSelectFood(int i);
    void OnConfirm();
    void OnSkip();
    void OnOpenBag();
    void OnRefresh();
    // The advert's reward: a new offer with a fade out and in.
    void OnRefreshRewarded();
    Routine RefreshWithAnimation();
    // No refresh running, the offer fully shown.
    void ShowOfferOpaque();
    void CloseAndContinue();
    void TryUnlockNextGrid(std::function<void()> onComplete);
    void StartNextDay();

    RoutineHandle refreshRoutine;
};
