// The bag in a running game: the owned foods by rarity with their counts, the mark and the
// description, the tab shown at each opening, cells back to the pool, and the bag over the
// food selection.
#include <algorithm>
#include <set>
#include <utility>

#include "ShopBagTest.h"

namespace {

// The tests open the bag on a serving day and compare its cells with the owned foods. Tab 1 lists
// rarities 1 to 3 together, and tabs 2, 3 and 4 list one of them each. Changing tabs or closing
// the bag hands its cells back to a pool that later tabs draw from, so a cell pointer is good only
// until the next change.
class BagPanelTest : public ShopBagTest {
  protected:
    void SetUp() override { StartServing(); }

    // The first template of a rarity in table order.
    static int FirstOfRarity(int rarity) {
        for (int id : Items().GetTemplateOrder())
            if (Items().GetFoodTemplate(id)->rarityLV == rarity) return id;
        // Template ids are above 0, so callers can detect a missing rarity with a check for > 0.
        return -1;
    }
    // Keeps the order of the cells, so comparing the result checks sorting as well as contents.
    static std::vector<std::pair<int, std::string>> Entries(BagPanel* bag, int tab) {
        std::vector<std::pair<int, std::string>> out;
        for (BagFoodItem* cell : BagCells(bag, tab))
            out.emplace_back(cell->GetTemplateId(), cell->countText->text());
        return out;
    }
    void ShowTab(BagPanel* bag, int tab) {
        // Tabs are numbered from 1, the button array from 0.
        Click(bag->tabBtn[tab - 1]);
        RunSeconds(0.2f);
    }
};

TEST_F(BagPanelTest, TabsListTheOwnedFoodsByRarityWithTheirCounts) {
    const int common = FirstOfRarity(1), good = FirstOfRarity(2), odd = FirstOfRarity(3);
    ASSERT_GT(common, 0);
    ASSERT_GT(good, 0);
    ASSERT_GT(odd, 0);
    // Moves the only rarity 3 food used here to rarity 4, which must leave tab 4 empty and keep
    // the food out of tab 1 too.
    Items().GetFoodTemplate(odd)->rarityLV = 4;  // listed in no tab
    Items().InstanceDic.InstanceDict.clear();
    // Added as good, common, odd, common: the two commons must fold into one "X2" cell and come
    // before the good food, although that was added first.
    for (int id : {good, common, odd, common}) Items().AddFoodInstance(id);

    BagPanel* bag = OpenBag();
    ASSERT_NE(bag, nullptr);
    using Rows = std::vector<std::pair<int, std::string>>;
    const std::pair<int, Rows> tabs[] = {
        {1, {{common, "X2"}, {good, "X1"}}}, {2, {{common, "X2"}}}, {3, {{good, "X1"}}}, {4, {}}};
    for (const auto& [tab, rows] : tabs) {
        SCOPED_TRACE(tab);
        ShowTab(bag, tab);
        EXPECT_EQ(bag->currentTab, tab);
        EXPECT_EQ(Entries(bag, tab), rows);
        for (BagFoodItem* cell : BagCells(bag, tab))
            EXPECT_EQ(cell->nameText->text(), Items().GetFoodTemplate(cell->GetTemplateId())->itemName);
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(bag->content[k - 1]->activeSelf(), k == tab) << k;
            EXPECT_EQ(bag->tabSelect[k - 1]->activeSelf(), k == tab) << k;
        }
        EXPECT_EQ(bag->emptyTip->activeSelf(), rows.empty());
    }
}

TEST_F(BagPanelTest, TappingMarksAndDescribesTabsClearAndTheBagReopensOnTheFirstTab) {
    BagPanel* bag = OpenBag();
    ASSERT_NE(bag, nullptr);
    std::vector<BagFoodItem*> cells = BagCells(bag, 1);
    ASSERT_GE(cells.size(), 2u);
    Click(cells[1]->itemBtn);
    EXPECT_TRUE(cells[1]->selectBg->activeSelf());
    EXPECT_EQ(bag->foodDescText->text(), Items().GetFoodTemplate(cells[1]->GetTemplateId())->itemDesc);
    // Marking a second cell must clear the first, so one mark at most is shown.
    Click(cells[0]->itemBtn);
    EXPECT_FALSE(cells[1]->selectBg->activeSelf());
    EXPECT_TRUE(cells[0]->selectBg->activeSelf());
    EXPECT_EQ(bag->foodDescText->text(), Items().GetFoodTemplate(cells[0]->GetTemplateId())->itemDesc);

    // The starting foods are all common: tab 2 shows them again, in views taken back from the pool.
    std::set<GameObject*> views;
    // Remembers the view objects to show below that later cells reuse them instead of creating new
    // ones.
    for (BagFoodItem* c : cells) views.insert(c->gameObject());
    ShowTab(bag, 2);
    EXPECT_EQ(bag->foodDescText->text(), "");
    // The selection must be dropped with the tab, since its cell may now show another food.
    EXPECT_EQ(bag->selectedItem.get(), nullptr);
    std::vector<BagFoodItem*> common = BagCells(bag, 2);
    EXPECT_EQ(common.size(), cells.size());
    for (BagFoodItem* c : common) {
        EXPECT_TRUE(views.count(c->gameObject()));
        EXPECT_FALSE(c->selectBg->activeSelf());
    }

    // Tab 3 has no common foods, so all views are idle. Closing here also proves that the next
    // opening goes back to tab 1 and does not keep the last tab.
    ShowTab(bag, 3);
    CloseBy(bag->closeBtn);
    EXPECT_EQ(Open<BagPanel>(), nullptr);
    std::vector<GameObject*> idle = Pooled("bagFoodItem");
    EXPECT_EQ(std::set<GameObject*>(idle.begin(), idle.end()), views);
    for (GameObject* view : idle) {
        EXPECT_FALSE(view->activeSelf());
        // Views in the pool hold no food: id and count are back to 0.
        EXPECT_EQ(view->GetComponent<BagFoodItem>()->GetTemplateId(), 0);
        EXPECT_EQ(view->GetComponent<BagFoodItem>()->GetCount(), 0);
    }

    bag = OpenBag();
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(bag->currentTab, 1);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(bag->tabSelect[k - 1]->activeSelf(), k == 1) << k;
    EXPECT_EQ(BagCells(bag, 1).size(), cells.size());

    // A count of 0 shows no number.
    BagFoodItem* cell = BagCells(bag, 1)[0];
    // Fills a live cell directly, first with 0 and then with 3, so the number must also come back
    // after having been hidden.
    cell->Init(1, "苹果", 0, nullptr);
    EXPECT_EQ(cell->countText->text(), "");
    cell->Init(1, "苹果", 3, nullptr);
    EXPECT_EQ(cell->countText->text(), "X3");
}

TEST_F(BagPanelTest, TheFoodSelectionOpensTheBagAboveItself) {
    Items().ShowSelectItemPanel(false);
    RunSeconds(0.6f);
    SelectItemPanel* selection = Open<SelectItemPanel>();
    ASSERT_NE(selection, nullptr);
    Click(selection->bagBtn);
    RunSeconds(0.5f);
    BagPanel* bag = Open<BagPanel>();
    ASSERT_NE(bag, nullptr);
    GameObject* layers = bag->gameObject()->parent()->parent();
    // Sibling indices can be compared only under a common parent, so this is checked before the
    // order.
    EXPECT_EQ(layers, selection->gameObject()->parent()->parent());
    EXPECT_GT(bag->gameObject()->parent()->GetSiblingIndex(),
              selection->gameObject()->parent()->GetSiblingIndex());

    // Taps reach the bag, not the selection below it.
    ShowTab(bag, 3);
    EXPECT_EQ(bag->currentTab, 3);
    CloseBy(bag->closeBtn);
    EXPECT_EQ(Open<BagPanel>(), nullptr);
    // The same panel object is still open: the bag covered the selection without closing or
    // rebuilding it.
    EXPECT_EQ(Open<SelectItemPanel>(), selection);
}

}  // namespace
