#pragma once
// The shop and the bag in a running game: opened from the board during the first day, with the
// cells they show read back in display order.
#include <string>
#include <vector>

#include "GameRunTest.h"
#include "game/board/BagFoodItem.h"
#include "game/board/ShopFoodItem.h"
#include "ui/panels/BagPanel.h"
#include "ui/panels/FoodShopPanel.h"

class ShopBagTest : public GameRunTest {
  protected:
    // Into the first day, past the first-time introductions (they would lie over the panels).
    void StartServing() {
        Boot();
        Player().isFirstPlayHowToPlayAnime.SetValue(false);
        Player().IsFirstPlayShopAnime.SetValue(false);
        StartDay();
    }
    FoodShopPanel* OpenShop() {
        Click(Main()->shopBtn);
        RunSeconds(0.5f);
        return Open<FoodShopPanel>();
    }
    BagPanel* OpenBag() {
        Click(Main()->bagBtn);
        RunSeconds(0.5f);
        return Open<BagPanel>();
    }
    void CloseBy(Button* closeBtn) {
        Click(closeBtn);
        RunSeconds(0.5f);
    }

    // The shop's cells as they stand in its container.
    static std::vector<ShopFoodItem*> ShopCells(FoodShopPanel* shop) {
        std::vector<ShopFoodItem*> cells;
        for (auto& child : shop->itemContainer->children())
            if (child->activeSelf())
                if (auto* cell = child->GetComponent<ShopFoodItem>()) cells.push_back(cell);
        return cells;
    }
    static std::vector<int> ShopCellIds(FoodShopPanel* shop) {
        std::vector<int> ids;
        for (ShopFoodItem* cell : ShopCells(shop)) ids.push_back(cell->GetFoodTemplate()->itemId);
        return ids;
    }
    static std::vector<BagFoodItem*> BagCells(BagPanel* bag, int tab) {
        std::vector<BagFoodItem*> cells;
        for (auto& child : bag->content[tab - 1]->children())
            if (child->activeSelf())
                if (auto* cell = child->GetComponent<BagFoodItem>()) cells.push_back(cell);
        return cells;
    }
    // The idle copies of a cell template waiting in the pool.
    static std::vector<GameObject*> Pooled(const std::string& templateName) {
        std::vector<GameObject*> idle;
        GameObject* root = PoolManager::Instance().root();
        GameObject* folder = root ? root->Find(templateName) : nullptr;
        if (folder)
            for (auto& child : folder->children()) idle.push_back(child.get());
        return idle;
    }
    // The luck-star panel was asked for: open, or reported as missing when it is not built in.
    bool LuckStarPanelRequested() const {
        if (!UIManager::IsPanelRegistered("GetLuckStarPanel"))
            return log.Has(LogLevel::Warning, "面板尚未实现：GetLuckStarPanel");
        for (auto& [key, panel] : UIManager::Instance()->UIDic)
            if (key.find("GetLuckStarPanel") != std::string::npos && panel) return true;
        return false;
    }
};
