#pragma once
// The food shop: an offer of foods drawn from those for sale and already available on the
// player's day, kept in PlayerModel::ShopFoodIds across openings, restarts and new games until it
// is bought out or refreshed for a luck star. Buying takes the price in gold, puts one food of
// that kind into the bag and removes it from the offer.
#include <any>
#include <functional>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/IUnRegister.h"
#include "game/board/FoodItem.h"
#include "ui/framework/UIBase.h"

class FoodItemSystem;
class PlayerModel;
class ShopFoodItem;
class Template;
class UIAnimator;
class UIModel;

struct FoodShopPanelData {};

class FoodShopPanel : public UIBase {
  public:
    static constexpr int REFRESH_COST = 1;
    static constexpr int SHOP_ITEM_COUNT = 100;
    static constexpr int MIN_SHOP_ITEM_COUNT = 3;

    Ref<Text> goldText;
    Ref<Text> luckStarText;
    Ref<Button> closeBtn, refreshBtn, buyBtn;
    Ref<GameObject> itemContainer;
    Ref<UIAnimator> uiAnimator;
    PlayerModel* playerModel = nullptr;
    FoodItemSystem* foodItemSystem = nullptr;
    UIModel* uiModel = nullptr;
    std::vector<Ref<ShopFoodItem>> shopItems;
    std::vector<FoodItem> currentShopFoods;
    Ref<ShopFoodItem> selectedItem;
    bool isRefreshing = false;
    // Shown while the offer is empty.
    Ref<GameObject> emptyTip;

    void OnSelectFood(ShopFoodItem* item);
    void OnBuyFood(const FoodItem* food);

    void DoOpen(std::any data) override;
    void DoClose() override;

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    std::vector<FoodItem> GetPurchasableFoods(int count) const;
    void SaveShopFoodIds();
    std::vector<FoodItem> GetFoodsByIds(const std::vector<int>& ids) const;
    void LoadShopItems();
    // Takes one view per food of the offer from the pool into the container.
    void CreateShopItems(bool logAndClearSelection);
    void UpdateBuyButtonState();
    void UpdateEmptyTip();
    void OnBuyClick();
    void RemoveFoodFromShop(const FoodItem& food, ShopFoodItem* shopItem);
    void OnRefreshClick();
    Routine RefreshWithAnimation();
    void OnCloseClick();
    void RecycleAllItems();
    void RecycleAllItemsImmediate() { RecycleAllItems(); }
    void OnGoldChanged(int gold);
    void OnLuckStarChanged(int luckStar);
    // fn runs with the shop cell template once it is loaded, unless this panel is gone by then.
    void WithItemTemplate(std::function<void(FoodShopPanel&, const Template*)> fn);

    CustomUnRegister goldHandle, luckStarHandle;
};
