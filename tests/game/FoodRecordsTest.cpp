/*
 * Checks the plain food records and their JSON form: how an owned food is filled from a template,
 * which keys the files carry and in which order, and that a record written and read back equals
 * the one it came from. Egg() supplies one filled template to most of these checks, so that a
 * value lost in copying or conversion shows up as a difference. The last test leaves JSON aside
 * and draws ids from the instance container, whose answers depend on both its counter and the ids
 * already stored.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/board/BagFoodData.h"
#include "game/board/FoodImpactDic.h"
#include "game/board/FoodInstanceDic.h"
#include "game/board/FoodItem.h"
#include "game/board/FoodMergeDic.h"
#include "game/board/SelectableFoodData.h"

namespace {

using Json = nlohmann::ordered_json;

// Sets the fields of the JSON form except mergeLevel, which stays at its default of 1. Because
// inBag and isOtherFoodEffect are true here, a flag that is not copied shows up too.
FoodItem Egg() {
    FoodItem t;
    t.itemName = "鸡蛋";
    t.itemDesc = "上桌满3天会变成煎蛋。";
    t.rarityLV = 1;
    t.probability = 60;
    t.baseOut = 2;
    t.delayOut = 1;
    t.itemId = 4;
    t.probabilityTimer = 1;
    t.delayTimer = 2;
    t.selfDestroyTimer = 3;
    t.selfDestroyPro = 100;
    t.selfDestroyOut = "(3,5)";
    t.selfDestroyEvolution = "煎蛋";
    t.selfMadeTimer = 4;
    t.selfMadePro = 10;
    t.selfMadeFood = "鸡蛋";
    t.selfMadeFoodCount = "2";
    t.isOtherFoodEffect = true;
    t.AddEffect = 1;
    t.MultiplyEffect = 2;
    t.MaxEffectCount = 3;
    t.inBag = true;
    t.cost = 8;
    return t;
}

// The keys come back in written order because Json is ordered_json; the default nlohmann::json
// sorts its keys, which would hide the order the conversion wrote.
std::vector<std::string> Keys(const Json& j) {
    std::vector<std::string> keys;
    for (auto& [k, v] : j.items()) keys.push_back(k);
    return keys;
}

TEST(FoodRecords, FoodItemConstructors) {
    FoodItem empty;
    EXPECT_EQ(empty.mergeLevel, 1);
    EXPECT_EQ(empty.itemId, 0);
    EXPECT_EQ(empty.itemName, "");
    EXPECT_FALSE(empty.inBag);
    // The cast selects the constructor that takes a pointer. A null template gives the same record
    // as the default constructor, mergeLevel 1 included.
    EXPECT_EQ(FoodItem(static_cast<const FoodItem*>(nullptr)), empty);

    const FoodItem egg = Egg();
    EXPECT_EQ(FoodItem(&egg), egg);
}

TEST(FoodRecords, FoodInstanceFromTemplate) {
    FoodItem egg = Egg();
    egg.inBag = false;
    FoodInstance inst(egg, 17);
    EXPECT_EQ(inst.instanceId, 17);
    EXPECT_EQ(inst.templateId, 4);
    EXPECT_EQ(inst.mergeLevel, 1);
    EXPECT_EQ(inst.cost, 8);
    EXPECT_FALSE(inst.inBag);  // the template's flag; the caller sets it
    EXPECT_EQ(inst.itemName, "鸡蛋");
    EXPECT_EQ(inst.selfDestroyOut, "(3,5)");
    EXPECT_EQ(inst.selfMadeFoodCount, "2");
    EXPECT_EQ(inst.MaxEffectCount, 3);
    // Every value of the template reaches the instance: its JSON form is the template's without
    // the id, with the two ids in front.
    Json fromTemplate = egg;
    fromTemplate.erase("itemId");
    Json fromInstance = inst;
    fromInstance.erase("instanceId");
    fromInstance.erase("templateId");
    // Objects of ordered_json compare entry by entry, so the shared fields must also stand in the
    // same order in both forms.
    EXPECT_EQ(fromInstance, fromTemplate);

    // With no template the id passed along is dropped as well: 5 goes in, but the result is a
    // default instance with id 0.
    FoodInstance none(static_cast<const FoodItem*>(nullptr), 5);
    EXPECT_EQ(none, FoodInstance{});
    EXPECT_EQ(none.instanceId, 0);
    EXPECT_EQ(none.mergeLevel, 1);
}

TEST(FoodRecords, NewInstanceContainerStartsAtOne) {
    FoodInstanceDic dic;
    EXPECT_TRUE(dic.InstanceDict.empty());
    // Counting starts at 1, while a default instance has id 0, so the first food does not share
    // its id with an empty record.
    EXPECT_EQ(dic.NextInstanceId, 1);
}

TEST(FoodRecords, InstanceFileFormUsesTheFieldNames) {
    FoodInstanceDic dic;
    dic.InstanceDict[2] = FoodInstance(Egg(), 2);
    dic.InstanceDict[10] = FoodInstance(Egg(), 10);
    dic.NextInstanceId = 11;
    Json j = dic;
    EXPECT_EQ(Keys(j), (std::vector<std::string>{"InstanceDict", "NextInstanceId"}));
    // The ids are sorted as numbers before they become text keys. Sorted as text, "10" would come
    // before "2".
    EXPECT_EQ(Keys(j["InstanceDict"]), (std::vector<std::string>{"2", "10"}));
    // The complete key list in written order: adding, renaming or moving a field in the conversion
    // fails here and needs this list changed with it.
    EXPECT_EQ(Keys(j["InstanceDict"]["10"]), (std::vector<std::string>{"instanceId",
                                                                       "templateId",
                                                                       "itemName",
                                                                       "itemDesc",
                                                                       "rarityLV",
                                                                       "probability",
                                                                       "baseOut",
                                                                       "delayOut",
                                                                       "probabilityTimer",
                                                                       "delayTimer",
                                                                       "selfDestroyTimer",
                                                                       "selfDestroyPro",
                                                                       "selfDestroyOut",
                                                                       "selfDestroyEvolution",
                                                                       "selfMadeTimer",
                                                                       "selfMadePro",
                                                                       "selfMadeFood",
                                                                       "selfMadeFoodCount",
                                                                       "isOtherFoodEffect",
                                                                       "AddEffect",
                                                                       "MultiplyEffect",
                                                                       "MaxEffectCount",
                                                                       "mergeLevel",
                                                                       "inBag",
                                                                       "cost"}));
    EXPECT_EQ(j["InstanceDict"]["10"]["isOtherFoodEffect"], true);
    EXPECT_EQ(j["InstanceDict"]["10"]["selfDestroyOut"], "(3,5)");
    EXPECT_EQ(j["NextInstanceId"], 11);
    EXPECT_EQ(j.get<FoodInstanceDic>(), dic);
}

TEST(FoodRecords, TemplateFileFormNamesTheIdItemIdAndThePriceCost) {
    Json j = Egg();
    EXPECT_EQ(j["itemId"], 4);
    EXPECT_EQ(j["cost"], 8);
    // count looks a key up without changing the object, while operator[] on a non-const object
    // would insert the missing key as null.
    EXPECT_EQ(j.count("ID"), 0u);
    EXPECT_EQ(j.count("Cost"), 0u);
    EXPECT_EQ(j.get<FoodItem>(), Egg());
}

TEST(FoodRecords, ImpactAndMergeTablesAsObjectsKeyedById) {
    FoodImpactDic impacts;
    impacts.ImpactDict[5] = FoodImpact{5, "牛奶", {"面包", "饼干"}};
    Json ji = impacts;
    EXPECT_EQ(ji, Json::parse(
                      R"({"ImpactDict": {"5": {"id": 5, "food": "牛奶", "impactList": ["面包", "饼干"]}}})"));
    EXPECT_EQ(ji.get<FoodImpactDic>(), impacts);

    FoodMergeDic merges;
    // The two lists may differ in length, and the table keeps them as they are: 奶酪 is the second
    // partner here and has no result.
    merges.MergeDict[2] = FoodMerge{2, "番茄", {"生菜", "奶酪"}, {"沙拉"}};
    Json jm = merges;
    EXPECT_EQ(jm, Json::parse(R"({"MergeDict": {"2": {"id": 2, "food": "番茄", "mergeList": ["生菜", "奶酪"],
                                                       "mergeResult": ["沙拉"]}}})"));
    EXPECT_EQ(jm.get<FoodMergeDic>(), merges);
}

TEST(FoodRecords, ViewRecords) {
    // The three numbers 4, 1 and 3 all differ, so constructor arguments in the wrong order would
    // be noticed.
    BagFoodData line(4, "鸡蛋", "会变成煎蛋", 1, 3);
    EXPECT_EQ(line.templateId, 4);
    EXPECT_EQ(line.itemName, "鸡蛋");
    EXPECT_EQ(line.itemDesc, "会变成煎蛋");
    EXPECT_EQ(line.rarityLV, 1);
    EXPECT_EQ(line.count, 3);

    SelectableFoodData offer(Egg());
    EXPECT_EQ(offer.templateId, 4);
    EXPECT_EQ(offer.itemName, "鸡蛋");
    EXPECT_EQ(offer.itemDesc, Egg().itemDesc);
    EXPECT_EQ(offer.rarityLV, 1);
}

}  // namespace

namespace {

// New ids go up and never wrap, whatever counter and ids a file brings.
TEST(FoodInstanceDicTest, NewIdsSkipTakenOnesAndNeverWrap) {
    // In the second row 2 and 3 are taken, so the first id is 4; 5 is taken too, so 6 and 7
    // follow. A counter below 1 is raised to 1: from -7 with 1 taken, the first id is 2. After
    // 2147483647 the search starts again at 1 instead of overflowing, so the last row passes over
    // 1 and 2 to give 3, then over 4 to give 5 and 6.
    struct Case {
        int next;
        std::vector<int> taken;
        std::vector<int> expected;  // the next three ids
    } cases[] = {
        {1, {}, {1, 2, 3}},
        {2, {2, 3, 5}, {4, 6, 7}},
        {-7, {1}, {2, 3, 4}},
        {2147483646, {}, {2147483646, 2147483647, 1}},
        {2147483647, {2147483647, 1, 2, 4}, {3, 5, 6}},
    };
    for (const Case& c : cases) {
        FoodInstanceDic dic;
        dic.NextInstanceId = c.next;
        for (int id : c.taken) dic.InstanceDict[id] = FoodInstance{};
        std::vector<int> got;
        for (int i = 0; i < 3; ++i) {
            got.push_back(dic.TakeNextId());
            // Stores the id as an owner would, so that the next call finds it taken.
            dic.InstanceDict[got.back()] = FoodInstance{};
        }
        EXPECT_EQ(got, c.expected) << c.next;
    }
}

}  // namespace
