#pragma once
// The bag: the owned foods, one entry per kind with its count, in four tabs (all, then one per
// rarity 1 to 3). Tapping an entry marks it and shows the food's description. It only shows; the
// list is rebuilt from the food item system at every opening and tab change.
#include <any>
#include <array>
#include <functional>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/framework/UIBase.h"

class BagFoodItem;
class FoodItemSystem;
class Template;
class UIAnimator;
struct BagFoodData;

// Read by no one: the main view opens the bag with an empty record, the selection with none.
struct BagPanelData {};

class BagPanel : public UIBase {
  public:
    static constexpr int kTabs = 4;

    // Tab k (1 to 4) is index k - 1: tabBtn1 ... tabBtn4 in the template.
    std::array<Ref<Button>, kTabs> tabBtn;
    std::array<Ref<GameObject>, kTabs> content;
    std::array<Ref<GameObject>, kTabs> tabSelect;
    Ref<Button> closeBtn;
    Ref<Text> foodDescText;
    Ref<UIAnimator> uiAnimator;
    FoodItemSystem* foodItemSystem = nullptr;
    int currentTab = 1;
    std::vector<Ref<BagFoodItem>> spawnedItems;
    Ref<BagFoodItem> selectedItem;
    // Shown over a tab's list when it has no entries.
    Ref<GameObject> emptyTip;

    void DoOpen(std::any data) override;
    void DoClose() override;

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;

  private:
    void OnTabClick(int tab);
    void UpdateTabSelectState();
    void ShowContent(int tab);
    void RefreshFoodList(int tab);
    void SpawnFoodItem(const BagFoodData& data, GameObject* parent);
    void OnFoodItemClick(BagFoodItem* item);
    void ClearFoodDescText();
    void OnCloseClick();
    void RecycleAllItems();
    void WithItemTemplate(std::function<void(BagPanel&, const Template*)> fn);
};
