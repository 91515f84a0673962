// The food shop in a running game: the offer kept across visits and restarts, buying with gold,
// the paid refresh, the gates by day, and the cells going back to the pool.
#include <algorithm>
#include <set>

#include "ShopBagTest.h"
#include "engine/ui/CanvasGroup.h"
#include "game/board/FoodInstanceDic.h"
#include "game/core/FileName.h"
#include "game/core/GameData.h"
#include "game/core/JsonSaveManager.h"

namespace {

// Each test starts from a day being served and opens the shop, then compares up to three places
// that have to agree: the offer in the player model, the offer in the save file and the cells on
// screen. The offer is settled while the panel opens, so a test that needs a certain offer, day or
// set of prices arranges it before OpenShop().
class FoodShopPanelTest : public ShopBagTest {
  protected:
    void SetUp() override { StartServing(); }

    // A set of the objects themselves, so two visits can be compared by identity whatever order
    // the pool hands the cells out in.
    static std::set<GameObject*> Views(const std::vector<ShopFoodItem*>& cells) {
        std::set<GameObject*> views;
        for (ShopFoodItem* c : cells) views.insert(c->gameObject());
        return views;
    }
    // Counts by template because each owned food is an instance with an id of its own, so several
    // can share one template.
    static int Owned(int templateId) {
        int n = 0;
        for (auto& [id, inst] : Items().InstanceDic.InstanceDict) n += inst.templateId == templateId;
        return n;
    }
    // Reads the file back from disk, so it shows what a restart would find and not what the model
    // holds in memory. Without a file the result is a default GameData.
    static GameData Saved() {
        return JsonSaveManager::LoadData<GameData>(FileName::GameData).value_or(GameData{});
    }
};

TEST_F(FoodShopPanelTest, TheOfferIsKeptAcrossVisitsAndRestartsAndItsCellsAreReused) {
    FoodShopPanel* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(Player().ShopFoodIds.has_value());
    // A copy, since it has to outlive the model it came from: the restart at the end tears the
    // whole architecture down.
    const std::vector<int> offer = *Player().ShopFoodIds;
    const std::string n = std::to_string(offer.size());
    EXPECT_GE(offer.size(), 3u);
    EXPECT_TRUE(log.Has("[FoodShopPanel] 首次进入商店，生成新食物列表，数量: " + n));
    EXPECT_TRUE(log.Has("[FoodShopPanel] 加载了 " + n + " 个商品"));
    EXPECT_EQ(Saved().shopFoodIds, offer);
    EXPECT_EQ(ShopCellIds(shop), offer);
    for (ShopFoodItem* cell : ShopCells(shop)) {
        const FoodItem* food = Items().GetFoodTemplate(cell->GetFoodTemplate()->itemId);
        EXPECT_EQ(cell->priceText->text(), std::to_string(food->cost));
        EXPECT_EQ(cell->nameText->text(), food->itemName);
        EXPECT_FALSE(cell->IsSelected());
        EXPECT_FALSE(cell->selectedImage->activeSelf());
    }
    const std::set<GameObject*> views = Views(ShopCells(shop));

    CloseBy(shop->closeBtn);
    EXPECT_EQ(Open<FoodShopPanel>(), nullptr);
    // The pool must hold exactly the cells of the closed shop, no fewer and no strangers. They are
    // inactive there, so they are not drawn while they wait.
    std::vector<GameObject*> idle = Pooled("shopFoodItem");
    EXPECT_EQ(std::set<GameObject*>(idle.begin(), idle.end()), views);
    for (GameObject* view : idle) EXPECT_FALSE(view->activeSelf());

    // Drops the lines of the first visit, so the one found next must come from the second.
    log.Clear();
    shop = OpenShop();
    EXPECT_TRUE(log.Has("[FoodShopPanel] 使用保存的商店食物列表，数量: " + n));
    EXPECT_EQ(ShopCellIds(shop), offer);
    EXPECT_EQ(Views(ShopCells(shop)), views);
    // All pooled cells are in use again, which together with the check above shows that the second
    // visit created none.
    EXPECT_TRUE(Pooled("shopFoodItem").empty());

    // After this only the save files are left, so the same offer in the next shop must have been
    // read from disk.
    Shutdown();
    Boot();
    StartDay();
    shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(ShopCellIds(shop), offer);
}

TEST_F(FoodShopPanelTest, BuyingWithExactlyThePriceTakesTheGoldAndSavesTheNewFood) {
    FoodShopPanel* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    std::vector<int> offer = *Player().ShopFoodIds;
    std::vector<ShopFoodItem*> cells = ShopCells(shop);
    ShopFoodItem* cell = cells[1];
    // A copy, because the purchase sends the cell back to the pool and its template is still
    // needed for the checks afterwards.
    const FoodItem food = *cell->GetFoodTemplate();
    Player().PlayerGold.SetValue(food.cost);
    // The gold suffices, but nothing is selected yet; the button needs both.
    EXPECT_FALSE(shop->buyBtn->interactable());

    // Selecting one cell and then another shows that the choice moves: the first must lose its
    // mark when the second is tapped.
    Click(cells[0]->selectBtn);
    Click(cell->selectBtn);
    EXPECT_FALSE(cells[0]->IsSelected());
    EXPECT_TRUE(cell->IsSelected());
    EXPECT_TRUE(cell->selectedImage->activeSelf());
    EXPECT_TRUE(shop->buyBtn->interactable());

    const int owned = Owned(food.itemId);
    // Read before the purchase, this is the id the new food will get, which lets the test find
    // that very instance in the save.
    const int newId = Items().InstanceDic.NextInstanceId;
    Click(shop->buyBtn);
    RunSeconds(0.2f);
    EXPECT_EQ(Player().PlayerGold.Value(), 0);
    EXPECT_EQ(Owned(food.itemId), owned + 1);
    auto savedFoods = JsonSaveManager::LoadData<FoodInstanceDic>(FileName::FoodInstanceData);
    ASSERT_TRUE(savedFoods.has_value());
    ASSERT_EQ(savedFoods->InstanceDict.count(newId), 1u);
    EXPECT_EQ(savedFoods->InstanceDict.at(newId).templateId, food.itemId);

    // Builds the expected offer by taking out the second entry only, so the checks below also
    // require the rest to keep its order.
    offer.erase(offer.begin() + 1);
    EXPECT_EQ(*Player().ShopFoodIds, offer);
    EXPECT_EQ(Saved().shopFoodIds, offer);
    EXPECT_EQ(Saved().playerGold, 0);
    EXPECT_EQ(ShopCellIds(shop), offer);
    EXPECT_TRUE(log.Has("[FoodShopPanel] 从商店移除食物: " + food.itemName +
                        "，剩余商品数: " + std::to_string(offer.size())));
    EXPECT_EQ(shop->selectedItem.get(), nullptr);
    EXPECT_FALSE(shop->buyBtn->interactable());
    std::vector<GameObject*> idle = Pooled("shopFoodItem");
    EXPECT_NE(std::find(idle.begin(), idle.end(), cell->gameObject()), idle.end());
}

TEST_F(FoodShopPanelTest, TooLittleGoldOrNoSelectionBuysNothing) {
    FoodShopPanel* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    const std::vector<int> offer = *Player().ShopFoodIds;
    ShopFoodItem* cell = ShopCells(shop)[0];
    const FoodItem food = *cell->GetFoodTemplate();
    // One gold short of the price, the closest amount that must still be refused.
    Player().PlayerGold.SetValue(food.cost - 1);
    const int instances = static_cast<int>(Items().InstanceDic.InstanceDict.size());

    Click(cell->selectBtn);
    EXPECT_TRUE(cell->IsSelected());
    EXPECT_FALSE(shop->buyBtn->interactable());
    // Calls the handler directly, past the disabled button, to show that the purchase checks the
    // gold itself. Gold, foods and offer must all stay as they were.
    shop->OnBuyFood(&food);  // a purchase that still arrives
    EXPECT_TRUE(log.Has("[FoodShopPanel] 金币不足，需要 " + std::to_string(food.cost) + "，当前 " +
                        std::to_string(food.cost - 1)));
    EXPECT_EQ(Player().PlayerGold.Value(), food.cost - 1);
    EXPECT_EQ(static_cast<int>(Items().InstanceDic.InstanceDict.size()), instances);
    EXPECT_EQ(*Player().ShopFoodIds, offer);
    EXPECT_EQ(ShopCellIds(shop), offer);

    shop->selectedItem = nullptr;
    // Forces the button on without a selection, so the click gets through to the handler and its
    // own check for a chosen food.
    shop->buyBtn->SetInteractable(true);
    Click(shop->buyBtn);
    EXPECT_TRUE(log.Has("[FoodShopPanel] 请先选择要购买的食物"));
    EXPECT_EQ(*Player().ShopFoodIds, offer);
}

TEST_F(FoodShopPanelTest, BuyingTheLastFoodEmptiesTheOfferAndTheNextVisitDrawsAgain) {
    // Unknown ids are skipped; the saved list keeps them until the food is bought.
    Player().ShopFoodIds = std::vector<int>{999, 1};
    Player().PlayerGold.SetValue(100);
    FoodShopPanel* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    // Counts the foods that could be shown, not the saved ids: of 999 and 1 only 1 has a template.
    EXPECT_TRUE(log.Has("[FoodShopPanel] 使用保存的商店食物列表，数量: 1"));
    ASSERT_EQ(ShopCellIds(shop), std::vector<int>{1});
    EXPECT_FALSE(shop->emptyTip->activeSelf());
    Click(ShopCells(shop)[0]->selectBtn);
    Click(shop->buyBtn);
    RunSeconds(0.2f);
    EXPECT_TRUE(ShopCells(shop).empty());
    EXPECT_TRUE(shop->emptyTip->activeSelf());
    // Only the bought id leaves the list. The unknown one stays, so the list is not empty although
    // the shop has nothing to show.
    EXPECT_EQ(*Player().ShopFoodIds, std::vector<int>{999});

    // Only unknown foods left: that is no offer, so a new one is drawn.
    CloseBy(shop->closeBtn);
    log.Clear();
    shop = OpenShop();
    EXPECT_TRUE(log.HasPrefix(LogLevel::Info, "[FoodShopPanel] 首次进入商店，生成新食物列表，数量: "));
    EXPECT_GE(Player().ShopFoodIds->size(), 3u);
    EXPECT_EQ(ShopCellIds(shop), *Player().ShopFoodIds);
    EXPECT_FALSE(shop->emptyTip->activeSelf());
}

// A saved offer far longer than the shop's (an edited save) opens with the shop's number of
// cards, not one per saved id.
TEST_F(FoodShopPanelTest, AnOverlongSavedOfferShowsAtMostTheShopsNumberOfCards) {
    // The same valid id 5000 times, so no entry is dropped as unknown and only the limit on the
    // number of cards can shorten the list.
    Player().ShopFoodIds = std::vector<int>(5000, 1);
    FoodShopPanel* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(log.Has("[FoodShopPanel] 使用保存的商店食物列表，数量: " + std::to_string(FoodShopPanel::SHOP_ITEM_COUNT)));
    EXPECT_EQ(ShopCells(shop).size(), static_cast<std::size_t>(FoodShopPanel::SHOP_ITEM_COUNT));
}

TEST_F(FoodShopPanelTest, ARefreshCostsALuckStarAndFadesInANewOffer) {
    FoodShopPanel* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    const std::vector<int> offer = *Player().ShopFoodIds;

    Player().LuckStar.SetValue(0);
    Click(shop->refreshBtn);
    EXPECT_TRUE(log.Has("[FoodShopPanel] 幸运星不足，需要 1，当前 0"));
    // Without a star the click leads to the panel for getting one, and no refresh starts.
    EXPECT_TRUE(LuckStarPanelRequested());
    EXPECT_FALSE(shop->isRefreshing);
    EXPECT_EQ(*Player().ShopFoodIds, offer);
    // Takes that panel away again so that the next clicks reach the shop.
    UIManager::Instance()->RemoveUIByName("GetLuckStarPanel");

    // Two stars, so the second click could be paid for if it were taken. One star left proves that
    // it was ignored and not merely refused for want of stars.
    Player().LuckStar.SetValue(2);
    Click(shop->refreshBtn);
    Click(shop->refreshBtn);  // ignored while the refresh runs
    EXPECT_TRUE(shop->isRefreshing);
    EXPECT_EQ(Player().LuckStar.Value(), 1);
    EXPECT_EQ(Saved().luckStar, 1);
    EXPECT_EQ(log.Count("[FoodShopPanel] 刷新商店，花费 1 幸运星"), 1);

    CanvasGroup* group = shop->itemContainer->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    float lowest = 1;
    // The predicate runs before each frame's step, so besides waiting for the end it samples the
    // alpha on the way. The lowest sample must be exactly 0: the cells fade out fully before the
    // new ones fade in.
    EXPECT_TRUE(RunUntil(
        [&] {
            lowest = std::min(lowest, group->alpha());
            return !shop->isRefreshing;
        },
        2));
    EXPECT_EQ(lowest, 0.0f);
    EXPECT_EQ(group->alpha(), 1.0f);
    // Not compared with the old offer, since a random draw may give the same foods again.
    const std::vector<int> fresh = *Player().ShopFoodIds;
    EXPECT_TRUE(log.Has("[FoodShopPanel] 刷新完成，商品数量: " + std::to_string(fresh.size())));
    EXPECT_EQ(Saved().shopFoodIds, fresh);
    EXPECT_EQ(ShopCellIds(shop), fresh);
    EXPECT_EQ(shop->selectedItem.get(), nullptr);
}

TEST_F(FoodShopPanelTest, ClosingDuringARefreshLeavesTheShopUsable) {
    FoodShopPanel* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    Player().LuckStar.SetValue(2);
    Click(shop->refreshBtn);
    ASSERT_TRUE(shop->isRefreshing);
    // Removes the panel while its refresh is under way. The half second after it gives anything
    // still pending time to run against the closed shop.
    UIManager::Instance()->RemoveUI<FoodShopPanel>();
    RunSeconds(0.5f);

    shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_FALSE(shop->isRefreshing);
    // The shop must not come back in the half-faded state it was closed in.
    EXPECT_EQ(shop->itemContainer->GetComponent<CanvasGroup>()->alpha(), 1.0f);
    EXPECT_EQ(ShopCellIds(shop), *Player().ShopFoodIds);
    Click(shop->refreshBtn);
    // The second star is spent, 2 to 1 and then 1 to 0, so the reopened shop accepts a refresh
    // again.
    EXPECT_EQ(Player().LuckStar.Value(), 0);
}

TEST_F(FoodShopPanelTest, FoodsAreOfferedFromTheirDayOnAndOnlyWhenForSale) {
    // 1 always passes its roll, 2 never, 3 from day 3, 4 is not for sale.
    for (auto& [id, t] : Items().TemplateDic) t.cost = 0;
    // Gives one food its chance in percent, its first day and its price. With the other prices at
    // 0, only the foods set below can be for sale.
    auto set = [](int id, int probability, int fromDay, int cost) {
        FoodItem* t = Items().GetFoodTemplate(id);
        t->probability = probability;
        t->probabilityTimer = fromDay;
        t->cost = cost;
    };
    set(1, 100, 1, 5);
    set(2, 0, 1, 5);
    set(3, 50, 3, 5);
    set(4, 100, 1, 0);
    struct Case {
        int days;
        std::string drawn;  // the start of the draw's line
        std::string toppedUp;
        std::set<int> offer;
    };
    // On day 1 foods 1 and 2 qualify and only 1 passes its roll; topping up towards 3 can add only
    // food 2, so the offer ends at 2. On day 3 food 3 may or may not pass at 50 percent, so the
    // expected line stops before that count, and topping up gives all three either way.
    const Case cases[] = {
        {1,
         "[FoodShopPanel] 可购买食物: 符合条件=2, 通过概率=1, 当前轮次=1",
         "[FoodShopPanel] 候选不足最小数量(3)，已补充到: 2",
         {1, 2}},
        {3,
         "[FoodShopPanel] 可购买食物: 符合条件=3, 通过概率=",
         "[FoodShopPanel] 候选不足最小数量(3)，已补充到: 3",
         {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        Player().TotalRounds.SetValue(c.days);
        // Forgets the offer of the case before. A kept offer would be shown again and nothing
        // would be drawn for the new day.
        Player().ShopFoodIds.reset();
        log.Clear();
        FoodShopPanel* shop = OpenShop();
        ASSERT_NE(shop, nullptr);
        EXPECT_TRUE(log.HasPrefix(LogLevel::Info, c.drawn));
        EXPECT_TRUE(log.Has(c.toppedUp));
        const std::vector<int>& ids = *Player().ShopFoodIds;
        // The size and the set together rule out duplicates: a set alone would hide a food offered
        // twice.
        EXPECT_EQ(ids.size(), c.offer.size());
        EXPECT_EQ(std::set<int>(ids.begin(), ids.end()), c.offer);
        EXPECT_EQ(ShopCellIds(shop), ids);
        CloseBy(shop->closeBtn);
    }
}

TEST_F(FoodShopPanelTest, ALongOfferScrollsInsideItsFrame) {
    Player().ShopFoodIds = std::vector<int>{1, 2, 3, 5, 6, 7, 8, 12, 13};
    FoodShopPanel* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    ShopFoodItem* last = ShopCells(shop).back();
    // The container's parent is the frame that stays put while the container scrolls inside it, so
    // its bottom edge is the line to measure against.
    const RectTransform& list = shop->itemContainer->parent()->transform();
    auto bottom = [](const RectTransform& r) { return r.worldRect().min().y; };
    ASSERT_LT(bottom(last->transform()), bottom(list));  // below the frame's list, clipped

    // Starts on a card on purpose, so the same gesture could be mistaken for a tap on it.
    Vector2 from = RectConversions::ScreenCenterOf(ShopCells(shop)[4]->transform());
    EventSystem::Current().QueueDrag(from, from + Vector2{0, 250}, 12);  // upwards
    RunSeconds(1.0f);
    // After the scroll the last card's bottom edge must have come up to the frame's, give or take
    // one unit.
    EXPECT_GE(bottom(last->transform()), bottom(list) - 1);
    EXPECT_EQ(shop->selectedItem.get(), nullptr);  // a drag is no tap
}

TEST_F(FoodShopPanelTest, NothingForSaleSavesAnEmptyOffer) {
    // A price of 0 means not for sale, so no food qualifies and there is nothing to top up from
    // either.
    for (auto& [id, t] : Items().TemplateDic) t.cost = 0;
    FoodShopPanel* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(log.Has("[FoodShopPanel] 没有可购买的食物"));
    EXPECT_TRUE(log.Has("[FoodShopPanel] 首次进入商店，生成新食物列表，数量: 0"));
    EXPECT_EQ(Saved().shopFoodIds, std::vector<int>{});
    EXPECT_TRUE(ShopCells(shop).empty());
    EXPECT_TRUE(shop->emptyTip->activeSelf());
}

}  // namespace
