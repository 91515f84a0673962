/*
 * Runs a shop whose offer is drawn at random from the food templates, saved as ids in the player
 * data and shown as pooled cards. Opening reuses the saved offer or draws a new one, buying
 * removes one food from it, and a refresh paid with luck stars replaces it. The offer exists three
 * times, as currentShopFoods, as the saved ShopFoodIds and as the cards in shopItems, and the
 * three have to be changed together. Cards are made and returned inside WithItemTemplate, whose
 * callback may run later than the call.
 */
#include "ui/panels/FoodShopPanel.h"

#include <algorithm>
#include <string>

#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/ui/CanvasGroup.h"
#include "game/board/FoodItemSystem.h"
#include "game/board/ShopFoodItem.h"
#include "game/core/PlayerModel.h"
#include "game/core/UIModel.h"
#include "services/PoolManager.h"
#include "services/PrefabsPath.h"
#include "services/ResourcesManager.h"
#include "ui/framework/UIAnimator.h"
#include "ui/framework/UIManager.h"

void FoodShopPanel::BindFields(FieldBinder& b) {
    UIBase::BindFields(b);
    b.Field("goldText", goldText);
    b.Field("luckStarText", luckStarText);
    b.Field("closeBtn", closeBtn);
    b.Field("refreshBtn", refreshBtn);
    b.Field("buyBtn", buyBtn);
    b.Field("itemContainer", itemContainer);
    b.Field("uiAnimator", uiAnimator);
    b.Field("emptyTip", emptyTip);
}

void FoodShopPanel::OnCreate() {
    playerModel = GetModel<PlayerModel>();
    foodItemSystem = GetSystem<FoodItemSystem>();
    uiModel = GetModel<UIModel>();
    if (closeBtn) closeBtn->onClick.AddListener([this] { OnCloseClick(); });
    if (refreshBtn) refreshBtn->onClick.AddListener([this] { OnRefreshClick(); });
    if (buyBtn) buyBtn->onClick.AddListener([this] { OnBuyClick(); });
    if (playerModel) {
        // The handle is kept so that OnDestroy can end the registration.
        goldHandle = playerModel->PlayerGold.RegisterWithInitValue([this](int v) { OnGoldChanged(v); });
        luckStarHandle = playerModel->LuckStar.RegisterWithInitValue([this](int v) { OnLuckStarChanged(v); });
    }
}

// The two callbacks capture a raw panel pointer, so they must be unregistered before the panel is
// gone, or the next change of gold or stars would call into a destroyed object.
void FoodShopPanel::OnDestroy() {
    goldHandle.UnRegister();
    luckStarHandle.UnRegister();
}

void FoodShopPanel::OnGoldChanged(int gold) {
    if (goldText) goldText->SetText(std::to_string(gold));
}

void FoodShopPanel::OnLuckStarChanged(int luckStar) {
    if (luckStarText) luckStarText->SetText(std::to_string(luckStar));
}

// Draws up to count different foods in three steps: filter by cost and round, roll each food's
// probability, then pick at random from those that passed. If too few pass, foods that failed the
// roll fill the gap.
std::vector<FoodItem> FoodShopPanel::GetPurchasableFoods(int count) const {
    std::vector<FoodItem> result;
    if (!playerModel || !foodItemSystem) return result;
    const int days = playerModel->TotalRounds.Value();
    std::vector<const FoodItem*> eligible, passed;
    for (int id : foodItemSystem->GetTemplateOrder()) {
        const FoodItem* t = foodItemSystem->GetFoodTemplate(id);
        // A cost or probabilityTimer of 0 or less keeps a food out for good. A timer of 5 lets it
        // in from round 5 on.
        if (t && t->cost > 0 && t->probabilityTimer > 0 && days >= t->probabilityTimer) eligible.push_back(t);
    }
    // Each food gets its own roll from 1 up. A probability of 30 passes on a roll of 30 and fails
    // on 31, and 0 cannot pass.
    for (const FoodItem* t : eligible)
        if (t->probability >= Platform::Random().Range(1, 100)) passed.push_back(t);
    Log::Info("[FoodShopPanel] 可购买食物: 符合条件={0}, 通过概率={1}, 当前轮次={2}", eligible.size(),
              passed.size(), days);

    // Bad luck with the rolls should not leave the shop nearly empty. The top-up draws only on
    // eligible foods, so with fewer of those than the minimum it ends with all of them.
    if (static_cast<int>(passed.size()) < MIN_SHOP_ITEM_COUNT && !eligible.empty()) {
        std::vector<const FoodItem*> rest;
        for (const FoodItem* t : eligible)
            if (std::find(passed.begin(), passed.end(), t) == passed.end()) rest.push_back(t);
        while (static_cast<int>(passed.size()) < MIN_SHOP_ITEM_COUNT && !rest.empty()) {
            int i = Platform::Random().Range(0, static_cast<int>(rest.size()) - 1);
            passed.push_back(rest[i]);
            // Removed once picked, so no food is added twice.
            rest.erase(rest.begin() + i);
        }
        Log::Info("[FoodShopPanel] 候选不足最小数量({0})，已补充到: {1}", MIN_SHOP_ITEM_COUNT, passed.size());
    }

    // Picks without putting back, so the offer has no repeats and comes in random order. With 10
    // candidates and a count of 6 it stops at 6; with 4 candidates it returns all 4.
    while (static_cast<int>(result.size()) < count && !passed.empty()) {
        int i = Platform::Random().Range(0, static_cast<int>(passed.size()) - 1);
        result.push_back(*passed[i]);
        passed.erase(passed.begin() + i);
    }
    return result;
}

// Replaces the whole saved list with the ids of currentShopFoods, so it must be called after that
// list has been set.
void FoodShopPanel::SaveShopFoodIds() {
    if (!playerModel) return;
    std::vector<int> ids;
    for (const FoodItem& food : currentShopFoods) ids.push_back(food.itemId);
    playerModel->ShopFoodIds = std::move(ids);
    playerModel->SavePlayerData();
}

// Turns saved ids back into foods in their saved order, skipping an id that has no template any
// more.
std::vector<FoodItem> FoodShopPanel::GetFoodsByIds(const std::vector<int>& ids) const {
    std::vector<FoodItem> foods;
    if (!foodItemSystem) return foods;
    // A saved offer longer than the shop's (an edited file) shows only as many cards.
    for (int id : ids)
        if (const FoodItem* t = foodItemSystem->GetFoodTemplate(id); t && foods.size() < static_cast<std::size_t>(SHOP_ITEM_COUNT))
            foods.push_back(*t);
    return foods;
}

void FoodShopPanel::DoOpen(std::any data) {
    UIBase::DoOpen(std::move(data));
    if (uiAnimator) uiAnimator->PlayEnter(nullptr);
    if (playerModel) {
        OnGoldChanged(playerModel->PlayerGold.Value());
        OnLuckStarChanged(playerModel->LuckStar.Value());
    }
    LoadShopItems();
    UpdateBuyButtonState();
}

// An offer that was bought out is saved as an empty list and counts as no offer, so the next
// opening draws a new one without charge.
void FoodShopPanel::LoadShopItems() {
    RecycleAllItems();
    std::vector<FoodItem> saved;
    if (playerModel && playerModel->ShopFoodIds) saved = GetFoodsByIds(*playerModel->ShopFoodIds);
    // A saved offer whose foods have all left the table is no offer: it would keep the shop
    // empty until a paid refresh.
    if (!saved.empty()) {
        currentShopFoods = std::move(saved);
        Log::Info("[FoodShopPanel] 使用保存的商店食物列表，数量: {0}", currentShopFoods.size());
    } else {
        currentShopFoods = GetPurchasableFoods(SHOP_ITEM_COUNT);
        // Saved at once, so closing and reopening the shop shows the same foods instead of a new
        // draw.
        SaveShopFoodIds();
        Log::Info("[FoodShopPanel] 首次进入商店，生成新食物列表，数量: {0}", currentShopFoods.size());
    }
    UpdateEmptyTip();
    if (currentShopFoods.empty()) {
        Log::Info("[FoodShopPanel] 没有可购买的食物");
        return;
    }
    // Passing true also clears the selection, which may still refer to an earlier card.
    CreateShopItems(true);
}

// The callback reads currentShopFoods when the template is there, not when the method is called,
// so the offer has to be set first and stay unchanged until then.
void FoodShopPanel::CreateShopItems(bool logAndClearSelection) {
    WithItemTemplate([logAndClearSelection](FoodShopPanel& self, const Template* tmpl) {
        for (const FoodItem& food : self.currentShopFoods) {
            GameObject* go = PoolManager::Instance().GetObj(tmpl);
            // A failed pool request skips this card only; the food stays in the offer.
            if (!go) continue;
            go->SetParent(self.itemContainer.get(), false);
            // Reused objects may keep an old sibling position, so each is moved to the end to
            // follow the order of the offer.
            go->SetAsLastSibling();
            go->transform().SetLocalScale(Vector3{1, 1, 1});
            go->transform().SetLocalPosition(Vector3{0, 0, 0});
            if (ShopFoodItem* item = go->GetComponent<ShopFoodItem>()) {
                item->Init(food, &self);
                self.shopItems.push_back(item);
            }
        }
        if (!logAndClearSelection) return;
        Log::Info("[FoodShopPanel] 加载了 {0} 个商品", self.currentShopFoods.size());
        self.selectedItem = nullptr;
        self.UpdateBuyButtonState();
    });
}

// Works from the current selection and gold, so call it after changing the selection. Gold equal
// to the cost is enough: 50 gold enables a food that costs 50.
void FoodShopPanel::UpdateBuyButtonState() {
    if (!buyBtn) return;
    ShopFoodItem* item = selectedItem.get();
    const FoodItem* food = item ? item->GetFoodTemplate() : nullptr;
    buyBtn->SetInteractable(food && playerModel && playerModel->PlayerGold.Value() >= food->cost);
}

void FoodShopPanel::UpdateEmptyTip() {
    if (emptyTip) emptyTip->SetActive(currentShopFoods.empty());
}

void FoodShopPanel::OnSelectFood(ShopFoodItem* item) {
    if (!item) return;
    ShopFoodItem* previous = selectedItem.get();
    // The comparison keeps a second tap on the selected card from switching its mark off and on
    // again.
    if (previous && previous != item) previous->SetSelected(false);
    selectedItem = item;
    item->SetSelected(true);
    UpdateBuyButtonState();
}

void FoodShopPanel::OnBuyClick() {
    ShopFoodItem* item = selectedItem.get();
    if (const FoodItem* food = item ? item->GetFoodTemplate() : nullptr) {
        OnBuyFood(food);
        return;
    }
    Log::Info("[FoodShopPanel] 请先选择要购买的食物");
}

void FoodShopPanel::OnBuyFood(const FoodItem* foodPtr) {
    if (!foodPtr || !playerModel) return;
    // The template may live in the item that the purchase sends back to the pool.
    const FoodItem food = *foodPtr;
    // Checked again here, because the gold may have changed since the button was enabled.
    const int gold = playerModel->PlayerGold.Value();
    if (gold < food.cost) {
        Log::Info("[FoodShopPanel] 金币不足，需要 {0}，当前 {1}", food.cost, gold);
        return;
    }
    // Payment comes first, then the food is added and stored, and only then does it leave the
    // offer. RemoveFoodFromShop saves the player data, so that save already contains the lowered
    // gold.
    playerModel->PlayerGold.SetValue(gold - food.cost);
    if (foodItemSystem) {
        foodItemSystem->AddFoodInstance(food.itemId);
        foodItemSystem->SaveInstanceDic();
    }
    // The selected card is taken to be the one bought. The selection is dropped right after,
    // because that card goes back to the pool.
    RemoveFoodFromShop(food, selectedItem.get());
    selectedItem = nullptr;
    UpdateBuyButtonState();
}

// Takes one food out of the offer, the saved ids and the cards. It matches by item id and erases
// the first match only.
void FoodShopPanel::RemoveFoodFromShop(const FoodItem& food, ShopFoodItem* shopItem) {
    auto same = [&](const FoodItem& f) { return f.itemId == food.itemId; };
    if (auto it = std::find_if(currentShopFoods.begin(), currentShopFoods.end(), same);
        it != currentShopFoods.end())
        currentShopFoods.erase(it);
    if (playerModel && playerModel->ShopFoodIds) {
        std::vector<int>& ids = *playerModel->ShopFoodIds;
        if (auto it = std::find(ids.begin(), ids.end(), food.itemId); it != ids.end()) ids.erase(it);
        playerModel->SavePlayerData();
    }
    if (shopItem) {
        // Taken off the list straight away, so a later RecycleAllItems cannot push the same card
        // into the pool a second time.
        std::erase_if(shopItems, [&](const Ref<ShopFoodItem>& r) { return r.get() == shopItem; });
        // Held by Ref because the template callback may run after the object has been destroyed.
        Ref<GameObject> view = shopItem->gameObject();
        WithItemTemplate([view](FoodShopPanel&, const Template* tmpl) {
            if (GameObject* go = view.get()) PoolManager::Instance().PushObj(tmpl, go);
        });
    }
    UpdateEmptyTip();
    Log::Info("[FoodShopPanel] 从商店移除食物: {0}，剩余商品数: {1}", food.itemName, currentShopFoods.size());
}

void FoodShopPanel::OnRefreshClick() {
    // A tap during a running refresh is ignored, so the stars are not charged twice for it.
    if (isRefreshing || !playerModel) return;
    const int stars = playerModel->LuckStar.Value();
    if (stars < REFRESH_COST) {
        Log::Info("[FoodShopPanel] 幸运星不足，需要 {0}，当前 {1}", REFRESH_COST, stars);
        // With too few stars nothing is charged; the player is sent to the panel for getting more.
        if (UIManager* ui = UIManager::Instance()) ui->ShowUIByName("GetLuckStarPanel");
        return;
    }
    // The price is taken and saved before the animation, so closing the panel halfway does not
    // give the stars back.
    playerModel->LuckStar.SetValue(stars - REFRESH_COST);
    playerModel->SavePlayerData();
    Log::Info("[FoodShopPanel] 刷新商店，花费 {0} 幸运星", REFRESH_COST);
    StartRoutine(RefreshWithAnimation());
}

// Fades the cards out, swaps the offer while they are invisible and fades the new ones in, spread
// over frames by co_await. Without a container there is nothing to fade, and the swap happens with
// a single frame of waiting.
Routine FoodShopPanel::RefreshWithAnimation() {
    constexpr float fadeTime = 0.2f;
    isRefreshing = true;
    Ref<CanvasGroup> group = itemContainer ? itemContainer->GetOrAddComponent<CanvasGroup>() : nullptr;
    const bool fade = group.get() != nullptr;
    if (fade) {
        float elapsed = 0;
        while (elapsed < fadeTime) {
            elapsed += Time::deltaTime();
            // Alpha falls in a straight line: 0.05 s into the 0.2 s gives 0.75. The group is
            // tested again after each wait, since it may have been destroyed in between.
            if (group) group->SetAlpha(1 - elapsed / fadeTime);
            co_await NextFrame{};
        }
        // The last frame usually overshoots the fade time, so the end value is set exactly.
        if (group) group->SetAlpha(0);
    }
    RecycleAllItemsImmediate();
    currentShopFoods = GetPurchasableFoods(SHOP_ITEM_COUNT);
    SaveShopFoodIds();
    UpdateEmptyTip();
    // False leaves the selection alone here, because this routine clears it itself one frame
    // later.
    if (!currentShopFoods.empty()) CreateShopItems(false);
    co_await NextFrame{};
    // The old selection refers to a card of the replaced offer, so the buy button has to be worked
    // out again without it.
    selectedItem = nullptr;
    UpdateBuyButtonState();
    if (fade) {
        float elapsed = 0;
        while (elapsed < fadeTime) {
            elapsed += Time::deltaTime();
            // Rises from 0 to 1 in the same way, and the exact 1 is set after the loop.
            if (group) group->SetAlpha(elapsed / fadeTime);
            co_await NextFrame{};
        }
        if (group) group->SetAlpha(1);
    }
    isRefreshing = false;
    Log::Info("[FoodShopPanel] 刷新完成，商品数量: {0}", currentShopFoods.size());
}

void FoodShopPanel::OnCloseClick() {
    auto close = [] {
        if (UIManager* ui = UIManager::Instance()) ui->RemoveUI<FoodShopPanel>();
    };
    PlayExitThen(uiAnimator, std::move(close));
}

// Returns the cards and clears what a closed shop must not carry into its next opening. The offer
// itself stays saved in the player data.
void FoodShopPanel::DoClose() {
    UIBase::DoClose();
    RecycleAllItems();
    selectedItem = nullptr;
    // Closing stops a running refresh (its routine ends with the panel): without this the next
    // opening would ignore every refresh and show its items faded out.
    isRefreshing = false;
    // Uses GetComponent, not GetOrAddComponent as the refresh does, so closing a shop that was
    // never refreshed does not add a group.
    if (CanvasGroup* group = itemContainer ? itemContainer->GetComponent<CanvasGroup>() : nullptr)
        group->SetAlpha(1);
}

// Pushes the cards that still exist and then empties the list, so a repeated call, such as on
// closing and again on opening, finds nothing to push.
void FoodShopPanel::RecycleAllItems() {
    WithItemTemplate([](FoodShopPanel& self, const Template* tmpl) {
        if (self.shopItems.empty()) return;
        for (Ref<ShopFoodItem>& item : self.shopItems)
            if (ShopFoodItem* view = item.get()) PoolManager::Instance().PushObj(tmpl, view->gameObject());
        self.shopItems.clear();
    });
}

// Gives fn the panel and the card template once both are there, and drops the work if the panel
// has gone or the template did not load. Whatever fn captures must stay valid until then, so
// capture copies or Refs.
void FoodShopPanel::WithItemTemplate(std::function<void(FoodShopPanel&, const Template*)> fn) {
    Ref<FoodShopPanel> self = this;
    ResourcesManager::LoadAsync<Template>(PrefabsPath::shopFoodItem,
                                          [self, fn = std::move(fn)](const Template* tmpl) {
                                              if (FoodShopPanel* panel = self.get(); panel && tmpl)
                                                  fn(*panel, tmpl);
                                          });
}
