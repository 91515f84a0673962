#pragma once
// Shows the picture of a food by its template id: picture k - 1 of foodSprite is the food with
// template id k. A template that lists no pictures gets the food pictures food_1, food_2, ... in
// template id order.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldBinder.h"
#include "engine/core/Object.h"

class Image;
struct Sprite;

class FoodItemSprite : public Component {
  public:
    std::vector<const Sprite*> foodSprite;
    Ref<Image> image;

    // Shows picture id (template id - 1) at its natural size; an id without picture shows none.
    void SetSprite(int id);

    // food_1, food_2, ... up to the first missing one; loaded once.
    static const std::vector<const Sprite*>& FoodPictures();

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;
};
