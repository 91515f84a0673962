#pragma once
// A food the player owns, with its own copy of every value: timers count down and merges
// double outputs per instance.
#include <string>

#include <nlohmann/json_fwd.hpp>

struct FoodItem;

struct FoodInstance {
    int instanceId = 0;
    int templateId = 0;  // itemId of the template it was made from (changed by evolution)
    std::string itemName;
    std::string itemDesc;
    int rarityLV = 0;
    int probability = 0;
    int baseOut = 0;
    int delayOut = 0;
    int probabilityTimer = 0;
    // The three timers hold the days left until the next event of their kind.
    int delayTimer = 0;
    int selfDestroyTimer = 0;
    int selfDestroyPro = 0;
    std::string selfDestroyOut;
    std::string selfDestroyEvolution;
    int selfMadeTimer = 0;
    int selfMadePro = 0;
    std::string selfMadeFood;
    std::string selfMadeFoodCount;
    bool isOtherFoodEffect = false;
    int AddEffect = 0;
    int MultiplyEffect = 0;
    int MaxEffectCount = 0;
    int mergeLevel = 1;
    bool inBag = false;
    int cost = 0;

    FoodInstance() = default;
    // A level-1 food of the template with the given id; a default instance without template.
    FoodInstance(const FoodItem* foodTemplate, int instanceId);
    FoodInstance(const FoodItem& foodTemplate, int instanceId) : FoodInstance(&foodTemplate, instanceId) {}

    bool operator==(const FoodInstance&) const = default;

    template <class Self, class Field>
    static void Fields(Self& s, Field&& f) {
        f("instanceId", s.instanceId);
        f("templateId", s.templateId);
        f("itemName", s.itemName);
        f("itemDesc", s.itemDesc);
        f("rarityLV", s.rarityLV);
        f("probability", s.probability);
        f("baseOut", s.baseOut);
        f("delayOut", s.delayOut);
        f("probabilityTimer", s.probabilityTimer);
        f("delayTimer", s.delayTimer);
        f("selfDestroyTimer", s.selfDestroyTimer);
        f("selfDestroyPro", s.selfDestroyPro);
        f("selfDestroyOut", s.selfDestroyOut);
        f("selfDestroyEvolution", s.selfDestroyEvolution);
        f("selfMadeTimer", s.selfMadeTimer);
        f("selfMadePro", s.selfMadePro);
        f("selfMadeFood", s.selfMadeFood);
        f("selfMadeFoodCount", s.selfMadeFoodCount);
        f("isOtherFoodEffect", s.isOtherFoodEffect);
        f("AddEffect", s.AddEffect);
        f("MultiplyEffect", s.MultiplyEffect);
        f("MaxEffectCount", s.MaxEffectCount);
        f("mergeLevel", s.mergeLevel);
        f("inBag", s.inBag);
        f("cost", s.cost);
    }
};

void to_json(nlohmann::ordered_json& j, const FoodInstance& r);
void from_json(const nlohmann::ordered_json& j, FoodInstance& r);
