/*
 * Makes an owned food from its template and converts it to and from JSON. The values are copied,
 * so later changes to the instance leave the template as it was.
 */
#include "game/board/FoodInstance.h"

#include "game/board/FoodItem.h"
#include "game/core/JsonFields.h"

FoodInstance::FoodInstance(const FoodItem* t, int id) {
    // Without a template even the given id is dropped: instanceId stays 0.
    if (!t) return;
    instanceId = id;
    // The template's itemId is kept under another name; a new field must be added here as well as
    // to Fields, or new foods start with its default.
    templateId = t->itemId;
    itemName = t->itemName;
    itemDesc = t->itemDesc;
    rarityLV = t->rarityLV;
    probability = t->probability;
    baseOut = t->baseOut;
    delayOut = t->delayOut;
    probabilityTimer = t->probabilityTimer;
    delayTimer = t->delayTimer;
    selfDestroyTimer = t->selfDestroyTimer;
    selfDestroyPro = t->selfDestroyPro;
    selfDestroyOut = t->selfDestroyOut;
    selfDestroyEvolution = t->selfDestroyEvolution;
    selfMadeTimer = t->selfMadeTimer;
    selfMadePro = t->selfMadePro;
    selfMadeFood = t->selfMadeFood;
    selfMadeFoodCount = t->selfMadeFoodCount;
    isOtherFoodEffect = t->isOtherFoodEffect;
    AddEffect = t->AddEffect;
    MultiplyEffect = t->MultiplyEffect;
    MaxEffectCount = t->MaxEffectCount;
    mergeLevel = t->mergeLevel;
    inBag = t->inBag;
    cost = t->cost;
}

void to_json(nlohmann::ordered_json& j, const FoodInstance& r) {
    JsonFields::Write(j, r);
}
void from_json(const nlohmann::ordered_json& j, FoodInstance& r) {
    JsonFields::Read(j, r);
}
