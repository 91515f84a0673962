/*
 * Fills a pooled shop entry from a food and reports taps to the shop panel. Init must run before a
 * tap has any effect, since it sets the panel that OnSelectClick calls; the mark itself changes
 * only through SetSelected.
 */
#include "game/board/ShopFoodItem.h"

#include <string>

#include "engine/assets/Sprite.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "game/board/FoodItemSprite.h"
#include "ui/panels/FoodShopPanel.h"
#include "ui/panels/SelectItemPanel.h"

void ShopFoodItem::BindFields(FieldBinder& b) {
    b.Field("priceText", priceText);
    b.Field("nameText", nameText);
    b.Field("selectBtn", selectBtn);
    b.Field("foodSprite", foodSprite);
    b.Field("selectedImage", selectedImage);
    b.Field("rarityText", rarityText);
}

void ShopFoodItem::OnCreate() {
    // Added once here and not in Init, which runs on each reuse and would stack up listeners.
    if (selectBtn) selectBtn->onClick.AddListener([this] { OnSelectClick(); });
}

void ShopFoodItem::Init(const FoodItem& food, FoodShopPanel* panel) {
    foodTemplate = food;
    shopPanel = panel;
    isSelected = false;
    // Item IDs start one above the sprite index: food 1 shows sprite 0.
    if (foodSprite) foodSprite->SetSprite(food.itemId - 1);
    if (priceText) priceText->SetText(std::to_string(food.cost));
    if (nameText) nameText->SetText(food.itemName);
    if (Text* rarity = rarityText.get()) {
        rarity->SetText(SelectItemPanel::GetRarityText(food.rarityLV));
        GameObject* tag = rarity->gameObject()->parent();
        Image* tagImage = tag ? tag->GetComponent<Image>() : nullptr;
        const Sprite* colour = Sprites::TryLoad("tag_rarity_" + std::to_string(food.rarityLV));
        // With no parent image or no sprite for this rarity, the tag keeps its present picture.
        if (tagImage && colour) tagImage->SetSprite(colour);
    }
    SetSelected(false);
}

void ShopFoodItem::SetSelected(bool selected) {
    isSelected = selected;
    if (selectedImage) selectedImage->SetActive(selected);
}

void ShopFoodItem::OnSelectClick() {
    if (FoodShopPanel* panel = shopPanel.get()) panel->OnSelectFood(this);
}
