/*
 * Puts a food's picture on an Image by zero-based index, taking the shared food_1, food_2, ...
 * list when the component has no pictures of its own.
 */
#include "game/board/FoodItemSprite.h"

#include <string>

#include "engine/assets/Sprite.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

void FoodItemSprite::BindFields(FieldBinder& b) {
    b.Field("foodSprite", foodSprite);
}

const std::vector<const Sprite*>& FoodItemSprite::FoodPictures() {
    // The lambda runs on the first call alone; later calls return the same vector, so the
    // reference stays good.
    static const std::vector<const Sprite*> pictures = [] {
        std::vector<const Sprite*> out;
        for (int id = 1;; ++id) {
            const Sprite* s = Sprites::TryLoad("food_" + std::to_string(id));
            if (!s) break;
            out.push_back(s);
        }
        return out;
    }();
    return pictures;
}

void FoodItemSprite::OnCreate() {
    image = GetComponent<Image>();
    if (foodSprite.empty()) foodSprite = FoodPictures();
}

void FoodItemSprite::SetSprite(int id) {
    if (!image) image = GetComponent<Image>();
    Image* img = image.get();
    if (!img) return;
    // Called before the first activation too (a pooled copy is filled right away).
    if (foodSprite.empty()) foodSprite = FoodPictures();
    // With 30 pictures, 0 to 29 show one, while -1 and 30 clear the image.
    img->SetSprite(id >= 0 && id < static_cast<int>(foodSprite.size()) ? foodSprite[id] : nullptr);
    img->SetNativeSize();
}
