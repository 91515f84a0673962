/*
 * Shows the foods reported by the food item system as pooled entries under the content object of
 * the chosen tab. Opening the panel and tapping a tab both go through OnTabClick, which recycles
 * the old entries and spawns new ones. Both steps need the entry template, so they run inside
 * WithItemTemplate, whose callback may come later than the call. The list spawnedItems records
 * which entries have to go back to the pool, and selectedItem refers to one of them.
 */
#include "ui/panels/BagPanel.h"

#include <map>
#include <string>

#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "game/board/BagFoodData.h"
#include "game/board/BagFoodItem.h"
#include "game/board/FoodItemSystem.h"
#include "services/PoolManager.h"
#include "services/PrefabsPath.h"
#include "services/ResourcesManager.h"
#include "ui/framework/UIAnimator.h"
#include "ui/framework/UIManager.h"

void BagPanel::BindFields(FieldBinder& b) {
    UIBase::BindFields(b);
    static const char* const tabs[] = {"tabBtn1", "tabBtn2", "tabBtn3", "tabBtn4"};
    static const char* const contents[] = {"content1", "content2", "content3", "content4"};
    static const char* const selects[] = {"tabSelect1", "tabSelect2", "tabSelect3", "tabSelect4"};
    for (int i = 0; i < kTabs; ++i) {
        b.Field(tabs[i], tabBtn[i]);
        b.Field(contents[i], content[i]);
        b.Field(selects[i], tabSelect[i]);
    }
    b.Field("closeBtn", closeBtn);
    b.Field("foodDescText", foodDescText);
    b.Field("uiAnimator", uiAnimator);
    b.Field("emptyTip", emptyTip);
}

void BagPanel::OnCreate() {
    foodItemSystem = GetSystem<FoodItemSystem>();
    // The index is captured by value, so each listener keeps its own: the third button has i = 2
    // and calls OnTabClick(3).
    for (int i = 0; i < kTabs; ++i)
        if (tabBtn[i]) tabBtn[i]->onClick.AddListener([this, i] { OnTabClick(i + 1); });
    if (closeBtn) closeBtn->onClick.AddListener([this] { OnCloseClick(); });
}

void BagPanel::DoOpen(std::any data) {
    UIBase::DoOpen(std::move(data));
    if (uiAnimator) uiAnimator->PlayEnter(nullptr);
    OnTabClick(1);
}

// The tab is stored first because UpdateTabSelectState reads currentTab, while the other steps get
// it as an argument. The description is emptied because it belonged to an entry of the old list.
void BagPanel::OnTabClick(int tab) {
    currentTab = tab;
    UpdateTabSelectState();
    ShowContent(tab);
    RefreshFoodList(tab);
    ClearFoodDescText();
}

void BagPanel::UpdateTabSelectState() {
    for (int k = 1; k <= kTabs; ++k)
        if (GameObject* mark = tabSelect[k - 1].get()) mark->SetActive(k == currentTab);
}

void BagPanel::ShowContent(int tab) {
    for (int k = 1; k <= kTabs; ++k)
        if (GameObject* list = content[k - 1].get()) list->SetActive(k == tab);
}

void BagPanel::RefreshFoodList(int tab) {
    // Requested before the spawns, since it takes back whatever spawnedItems holds when it runs
    // and would otherwise remove the new entries as well.
    RecycleAllItems();
    std::map<int, std::vector<BagFoodData>> byRarity =
        foodItemSystem ? foodItemSystem->GetBagFoodsByRarity() : std::map<int, std::vector<BagFoodData>>{};
    // A tab outside 1 to kTabs gives no parent, so nothing is spawned and the empty tip shows.
    GameObject* parent = tab >= 1 && tab <= kTabs ? content[tab - 1].get() : nullptr;
    // Counts the foods in the data rather than finished entries, so the tip is right even if the
    // template arrives later.
    int shown = 0;
    if (parent) {
        auto spawnAll = [&](int rarity) {
            // A rarity without foods has no key in the map and is simply passed over.
            auto it = byRarity.find(rarity);
            if (it == byRarity.end()) return;
            for (const BagFoodData& entry : it->second) {
                SpawnFoodItem(entry, parent);
                ++shown;
            }
        };
        // Tab 1 goes through rarities 1, 2 and 3 in that order; a later tab shows the rarity one
        // below its number, so tab 3 shows rarity 2.
        if (tab == 1)
            for (int rarity = 1; rarity <= 3; ++rarity) spawnAll(rarity);
        else
            spawnAll(tab - 1);
    }
    if (emptyTip) emptyTip->SetActive(shown == 0);
}

// The food data is captured by copy because it comes from a map local to RefreshFoodList, which
// may be gone when the callback runs.
void BagPanel::SpawnFoodItem(const BagFoodData& data, GameObject* parent) {
    Ref<GameObject> parentRef = parent;
    WithItemTemplate([data, parentRef](BagPanel& self, const Template* tmpl) {
        GameObject* go = PoolManager::Instance().GetObj(tmpl);
        if (!go) return;
        go->SetParent(parentRef.get(), false);
        // A reused object may have any place among its siblings; moving it to the end keeps the
        // entries in spawn order.
        go->SetAsLastSibling();
        go->transform().SetLocalScale(Vector3{1, 1, 1});
        go->transform().SetLocalPosition(Vector3{0, 0, 0});
        if (BagFoodItem* item = go->GetComponent<BagFoodItem>()) {
            // The entry keeps this callback, so it holds a Ref and does nothing once the panel is
            // gone.
            Ref<BagPanel> panel = &self;
            item->Init(data.templateId, data.itemName, data.count, [panel](BagFoodItem* clicked) {
                if (BagPanel* p = panel.get()) p->OnFoodItemClick(clicked);
            });
            self.spawnedItems.push_back(item);
        }
    });
}

void BagPanel::OnFoodItemClick(BagFoodItem* item) {
    // The old mark goes off before the new one goes on, so tapping the selected entry again leaves
    // it selected.
    if (BagFoodItem* previous = selectedItem.get()) previous->SetSelected(false);
    selectedItem = item;
    if (!item) return;
    item->SetSelected(true);
    const FoodItem* food = foodItemSystem ? foodItemSystem->GetFoodTemplate(item->GetTemplateId()) : nullptr;
    if (food && foodDescText) foodDescText->SetText(food->itemDesc);
}

void BagPanel::ClearFoodDescText() {
    if (foodDescText) foodDescText->SetText("");
}

void BagPanel::OnCloseClick() {
    auto close = [] {
        if (UIManager* ui = UIManager::Instance()) ui->RemoveUI<BagPanel>();
    };
    PlayExitThen(uiAnimator, std::move(close));
}

void BagPanel::DoClose() {
    UIBase::DoClose();
    RecycleAllItems();
    ClearFoodDescText();
}

void BagPanel::RecycleAllItems() {
    WithItemTemplate([](BagPanel& self, const Template* tmpl) {
        for (Ref<BagFoodItem>& entry : self.spawnedItems)
            if (BagFoodItem* item = entry.get()) {
                // Reset comes before the push, because the pool may hand the same object out
                // again.
                item->Reset();
                PoolManager::Instance().PushObj(tmpl, item->gameObject());
            }
        self.spawnedItems.clear();
        // Dropped together with the entries, or the next tap would unmark an object that is
        // already back in the pool.
        self.selectedItem = nullptr;
    });
}

// Runs fn with the live panel and the loaded template, or not at all when either is missing.
// Callers therefore must not count on its work being done when this returns.
void BagPanel::WithItemTemplate(std::function<void(BagPanel&, const Template*)> fn) {
    Ref<BagPanel> self = this;
    ResourcesManager::LoadAsync<Template>(PrefabsPath::bagFoodItem,
                                          [self, fn = std::move(fn)](const Template* tmpl) {
                                              if (BagPanel* panel = self.get(); panel && tmpl)
                                                  fn(*panel, tmpl);
                                          });
}
