#include "game/board/BagFoodItem.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "game/board/FoodItemSprite.h"

void BagFoodItem::BindFields(FieldBinder& b) {
    b.Field("foodSprite", foodSprite);
    b.Field("nameText", nameText);
    b.Field("countText", countText);
    b.Field("selectBg", selectBg);
    b.Field("itemBtn", itemBtn);
}

void BagFoodItem::OnCreate() {
    if (!itemBtn) itemBtn = GetComponent<Button>();
    if (itemBtn) itemBtn->onClick.AddListener([this] { OnItemClick(); });
}

void BagFoodItem::Init(int id, const std::string& itemName, int n,
                       std::function<void(BagFoodItem*)> onClick) {
    onClickCallback = std::move(onClick);
    templateId = id;
    count = n;
    if (foodSprite) foodSprite->SetSprite(id - 1);
    if (nameText) nameText->SetText(itemName);
    // fmt rather than "X" + to_string: GCC 12 warns falsely about the latter at -O2.
    if (countText) countText->SetText(n > 0 ? fmt::format("X{}", n) : std::string());
    SetSelected(false);
}

void BagFoodItem::SetSelected(bool selected) {
    if (selectBg) selectBg->SetActive(selected);
}

void BagFoodItem::OnItemClick() {
    // The callback may recycle this entry; keep it alive for the call.
    if (auto callback = onClickCallback) callback(this);
}

void BagFoodItem::Reset() {
    templateId = 0;
    count = 0;
    onClickCallback = nullptr;
    SetSelected(false);
}
