#pragma once
// One entry of the bag list: the food's picture, its name and how many the player owns. Pooled:
// filled with Init each time it is taken, cleared with Reset before it goes back.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldBinder.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class FoodItemSprite;
class GameObject;

class BagFoodItem : public Component {
  public:
    Ref<FoodItemSprite> foodSprite;
    Ref<Text> nameText;
    Ref<Text> countText;
    Ref<GameObject> selectBg;  // the mark
    Ref<Button> itemBtn;
    int templateId = 0;
    int count = 0;
    std::function<void(BagFoodItem*)> onClickCallback;

    void Init(int templateId, const std::string& itemName, int count,
              std::function<void(BagFoodItem*)> onClick);
    void SetSelected(bool selected);
    int GetTemplateId() const { return templateId; }
    int GetCount() const { return count; }
    void Reset();

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;

  private:
    void OnItemClick();
};
