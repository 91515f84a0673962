#pragma once
// One entry of the shop list: the food's picture, name, rarity and price. Tapping it marks it in
// the shop. Pooled: filled with Init each time it is taken.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/FieldBinder.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/board/FoodItem.h"
#include "game/core/GameArchitecture.h"

class FoodItemSprite;
class FoodShopPanel;
class GameObject;

class ShopFoodItem : public Component, public GameController {
  public:
    Ref<Text> priceText;
    Ref<Text> nameText;
    Ref<Button> selectBtn;
    Ref<FoodItemSprite> foodSprite;
    Ref<GameObject> selectedImage;  // the mark
    std::optional<FoodItem> foodTemplate;
    Ref<FoodShopPanel> shopPanel;
    bool isSelected = false;
    // The rarity's name on its coloured tag (the tag is the text's parent image).
    Ref<Text> rarityText;

    void Init(const FoodItem& foodTemplate, FoodShopPanel* panel);
    void SetSelected(bool selected);
    bool IsSelected() const { return isSelected; }
    // Null before the first Init.
    const FoodItem* GetFoodTemplate() const { return foodTemplate ? &*foodTemplate : nullptr; }

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;

  private:
    void OnSelectClick();
};
