// Merging pieces on the board: same-food merges double outputs and choose timers, recipes are
// directional, and refused merges leave the owned foods and their file as they were.
#include <string>
#include <vector>

#include "BoardTestUtil.h"
#include "game/core/FileName.h"

namespace {

class FoodMergeTest : public BoardTest {
  protected:
    void SetUp() override { Start(); }
    // A new owned food of the template, standing on the plate.
    FoodItemDrag* Own(int plate, int templateId) {
        // Saving at once puts the new food into the instance file as well as in memory. In the
        // tests that check ids, the first food made here gets 4 and the second 5.
        int id = Items().AddFoodInstance(templateId);
        Items().SaveInstanceDic();
        return PlaceInstance(plate, id);
    }
};

TEST_F(FoodMergeTest, EqualFoodsMergeIntoTheNextLevelWithDoubledOutputs) {
    FoodItemDrag* a = Own(6, 3);  // 鸡蛋: baseOut 5, delayOut 3, "(1,3)", "2"
    FoodItemDrag* b = Own(7, 3);
    ASSERT_EQ(Merges().GetMergeType(a, b), 1);
    int id = Merges().ExecuteMerge(a, b);
    // The foods made above took ids 4 and 5. The merge makes a third record with the next id, 6,
    // instead of raising the level of one of the two.
    EXPECT_EQ(id, 6);
    const FoodInstance* m = Items().GetFoodInstance(id);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mergeLevel, 2);
    EXPECT_EQ(m->baseOut, 10);
    EXPECT_EQ(m->delayOut, 6);
    EXPECT_EQ(m->selfDestroyOut, "(2,6)");
    EXPECT_EQ(m->selfMadeFoodCount, "4");
    EXPECT_EQ(m->selfDestroyPro, 50);  // the template's
    EXPECT_EQ(m->cost, 8);
    EXPECT_TRUE(
        log.Has("[融合] 相同融合: 鸡蛋 + 鸡蛋 = 鸡蛋 (等级2, 基础产出:10, 延迟产出:6, 自销毁产出:(2,6), "
                "自生产数量:4)"));
    // The test has not saved since the merge, so these checks show that ExecuteMerge writes the
    // file itself, with both used foods gone and the result in it.
    auto saved = ReadSave(FileName::FoodInstanceData)["InstanceDict"];
    EXPECT_FALSE(saved.contains("4"));
    EXPECT_FALSE(saved.contains("5"));
    EXPECT_EQ(saved["6"]["baseOut"], 10);
    EXPECT_EQ(saved["6"]["mergeLevel"], 2);

    // Level 3 has four times the template's outputs.
    FoodItemDrag* c = Own(8, 3);
    FoodItemDrag* d = Own(9, 3);
    int second = Merges().ExecuteMerge(c, d);
    // The first merge used up the foods behind a and b, so both pieces are set up again with the
    // two level 2 foods. The base output doubles per step, 5, 10, 20, and the pair goes (1,3),
    // (2,6), (4,12).
    a->InitFromInstance(a->originalPosition, Items().GetFoodInstance(id), 6);
    b->InitFromInstance(b->originalPosition, Items().GetFoodInstance(second), 7);
    int third = Merges().ExecuteMerge(a, b);
    EXPECT_EQ(Items().GetFoodInstance(third)->mergeLevel, 3);
    EXPECT_EQ(Items().GetFoodInstance(third)->baseOut, 20);
    EXPECT_EQ(Items().GetFoodInstance(third)->selfDestroyOut, "(4,12)");
}

TEST_F(FoodMergeTest, MergedFoodKeepsTheShorterDelayAndMakeTimersAndTheLongerDestroyTimer) {
    // A timer of zero or below counts as none, so the other food's value is taken: delays 5 and 0
    // give 5. When neither is above zero the second food's value remains, so destroy timers -1 and
    // -3 give -3, where a plain maximum would give -1.
    struct Case {
        int delay1, delay2, delay;
        int made1, made2, made;
        int destroy1, destroy2, destroy;
    } cases[] = {
        {2, 5, 2, 2, 5, 2, 2, 5, 5},
        {0, 5, 5, -1, 4, 4, 3, 0, 3},
        {5, 0, 5, 3, 0, 3, 0, 4, 4},
        {0, 0, 0, 0, -2, -2, -1, -3, -3},
    };
    int plate = 0;
    for (auto& c : cases) {
        FoodItemDrag* a = Own(plate++, 3);
        FoodItemDrag* b = Own(plate++, 3);
        FoodInstance* i1 = Items().GetFoodInstance(a->instanceId);
        FoodInstance* i2 = Items().GetFoodInstance(b->instanceId);
        i1->delayTimer = c.delay1, i2->delayTimer = c.delay2;
        i1->selfMadeTimer = c.made1, i2->selfMadeTimer = c.made2;
        i1->selfDestroyTimer = c.destroy1, i2->selfDestroyTimer = c.destroy2;
        const FoodInstance* m = Items().GetFoodInstance(Merges().ExecuteMerge(a, b));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->delayTimer, c.delay) << c.delay1 << " " << c.delay2;
        EXPECT_EQ(m->selfMadeTimer, c.made) << c.made1 << " " << c.made2;
        EXPECT_EQ(m->selfDestroyTimer, c.destroy) << c.destroy1 << " " << c.destroy2;
    }
}

TEST_F(FoodMergeTest, RecipesWorkInTheListedDirectionOnly) {
    FoodItemDrag* lettuce = PlaceInstance(6, 2);  // 生菜
    FoodItemDrag* tomato = Own(7, 5);             // 番茄
    // GetMergeType gives 0 for no merge, 1 for the same food at the same level and 2 for a recipe.
    // The reversed order is tried first because a refused merge keeps both foods, while the
    // accepted one below uses them up.
    EXPECT_EQ(Merges().GetMergeType(tomato, lettuce), 0);
    EXPECT_EQ(Merges().ExecuteMerge(tomato, lettuce), -1);
    EXPECT_EQ(Merges().GetMergeType(lettuce, tomato), 2);
    int id = Merges().ExecuteMerge(lettuce, tomato);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(Items().GetFoodInstance(id)->itemName, "沙拉");
    EXPECT_EQ(Items().GetFoodInstance(id)->mergeLevel, 1);
    EXPECT_EQ(Items().GetFoodInstance(2), nullptr);
    EXPECT_EQ(Items().GetFoodInstance(4), nullptr);
    EXPECT_TRUE(log.Has("[融合] 不同融合: 生菜 + 番茄 = 沙拉"));
    auto saved = ReadSave(FileName::FoodInstanceData)["InstanceDict"];
    EXPECT_EQ(saved["5"]["itemName"], "沙拉");
    EXPECT_FALSE(saved.contains("2"));
}

// The result is found by the partner's index: 番茄 is second and takes the second 沙拉, while 香蕉 is
// third with only two results, so the lookup has to come back empty instead of reading past the
// list.
TEST_F(FoodMergeTest, RecipeListsPairPartnersWithResultsByPosition) {
    // 苹果 with {生菜, 番茄, 香蕉} gives {沙拉, 沙拉}: the third partner has no result.
    EXPECT_EQ(Merges().GetMergeResult("苹果", "番茄"), "沙拉");
    EXPECT_FALSE(Merges().GetMergeResult("苹果", "香蕉").has_value());
    EXPECT_FALSE(Merges().CanMerge("苹果", "金蛋"));
}

TEST_F(FoodMergeTest, RefusedMergesLeaveTheFoodsAndTheirFileAsTheyWere) {
    FoodItemDrag* apple = PlaceInstance(6, 1);
    FoodItemDrag* lettuce = PlaceInstance(7, 2);
    FoodItemDrag* tomato = Own(8, 5);
    FoodItemDrag* egg = Own(9, 3);
    FoodItemDrag* egg2 = Own(10, 3);
    FoodInstance* second = Items().GetFoodInstance(egg2->instanceId);
    second->mergeLevel = 2;
    egg2->mergeLevel = 2;
    Items().SaveInstanceDic();
    const std::string before = ReadSaveText(FileName::FoodInstanceData);
    // A copy is needed here, since a reference would follow later changes and compare equal to
    // itself.
    const FoodInstanceDic instances = Items().InstanceDic;

    // The recipe exists but its result cannot be built, so this has to be noticed before either
    // food is removed.
    EXPECT_EQ(Merges().ExecuteMerge(tomato, apple), -1);  // 番茄 + 苹果 = 披萨, which has no template
    EXPECT_TRUE(log.Has(LogLevel::Warning, "[融合] 找不到融合结果食物模板: 披萨"));
    EXPECT_EQ(Merges().GetMergeType(egg, egg2), 0);  // same food, other level, no self-recipe
    EXPECT_EQ(Merges().ExecuteMerge(egg, egg2), -1);
    EXPECT_EQ(Merges().ExecuteMerge(apple, egg), -1);  // no recipe at all
    EXPECT_EQ(Merges().ExecuteMerge(egg, egg), -1);    // a food onto itself
    EXPECT_EQ(Merges().ExecuteMerge(nullptr, egg), -1);
    lettuce->instanceId = 77;  // a piece whose food is gone
    // 生菜 + 番茄 is a valid recipe, so the refusal comes from id 77 having no owned food.
    EXPECT_EQ(Merges().ExecuteMerge(lettuce, tomato), -1);

    EXPECT_EQ(Items().InstanceDic, instances);
    EXPECT_EQ(ReadSaveText(FileName::FoodInstanceData), before);
}

TEST_F(FoodMergeTest, MergeableGridsAreThePlatesWhoseFoodTheDraggedOneMergesWith) {
    FoodItemDrag* lettuce = PlaceInstance(12, 2);
    Own(3, 5);  // 番茄: recipe
    Own(7, 4);  // 生菜: same food
    // 苹果 has 生菜 among its partners, but here 生菜 is the dragged food, and the dragged food's own
    // recipe list decides.
    Own(9, 1);  // 苹果: no recipe under 生菜
    FoodItemDrag* other = Own(15, 4);
    other->mergeLevel = 2;  // other level
    EXPECT_EQ(Merges().GetMergeableGrids(lettuce), (std::vector<int>{3, 7}));
    EXPECT_TRUE(Merges().GetMergeableGrids(nullptr).empty());
}

TEST_F(FoodMergeTest, CountCellsDouble) {
    // Spaces are dropped when a cell is doubled, so (2, 5) gives (4,10). A cell that is not wholly
    // numeric stays as it was, so (3,x) does not become (6,x), and 2147483647 stays because its
    // double does not fit in an int.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},           {"0", "0"},
        {"abc", "abc"},     {"3", "6"},
        {" 4 ", "8"},       {"-2", "-4"},
        {"(1,3)", "(2,6)"}, {"(2, 5)", "(4,10)"},
        {"(3,x)", "(3,x)"}, {"2147483647", "2147483647"},
    };
    for (auto& c : cases) EXPECT_EQ(FoodMergeSystem::DoubleStringValue(c.in), c.out) << c.in;
}

}  // namespace
