// The table check finds every name that resolves to no food, recipes with lists of different
// lengths and levels out of order; the shipped tables pass it.
#include <string>
#include <vector>

#include "BoardTestUtil.h"
#include "game/board/TableCheck.h"

namespace {

TEST(ShippedTableCheck, ShippedTablesFitTogether) {
    Engine engine;
    ScopedAssets assets{FOODSTALL_ASSETS_DIR};
    // Adding the component loads the tables at once, so the engine and the asset directory have to
    // be set up before it.
    GameObject::Create("CSV")->AddComponent<CSVDataManager>();
    // Comparing with an empty list, instead of asking for emptiness, prints the faults when the
    // test fails.
    EXPECT_EQ(TableCheck::CheckLoadedTables(), std::vector<std::string>{});
}

class TableCheckTest : public BoardTest {};

TEST_F(TableCheckTest, EveryDanglingReferenceIsReported) {
    const std::string header =
        "ID,itemName,itemDesc,rarityLV,probability,baseOut,delayOut,probabilityTimer,delayTimer,"
        "selfDestroyTimer,"
        "selfDestroyPro,selfDestroyOut,selfDestroyEvolution,selfMadeTimer,selfMadePro,selfMadeFood,"
        "selfMadeFoodCount,isOtherFoodEffect,AddEffect,MultiplyEffect,MaxEffectCount,inBag,Cost\n";
    // Food 1 is in order. Food 2 evolves into 煎饼 and food 3 makes 小鸡, and neither of these has a
    // row.
    WriteAsset("tables/foodItemCSV.csv", header +
                                             "1,苹果,a,1,70,3,0,1,0,0,0,,0,0,0,,,0,0,0,0,1,10\n"
                                             "2,香蕉,b,1,70,2,0,1,0,3,100,,煎饼,0,0,,,1,2,0,3,0,10\n"
                                             "3,鸡蛋,c,1,70,2,0,1,0,0,0,,,2,100,小鸡,,0,0,0,0,0,10\n");
    // Row 1 mixes a known target with an unknown one, so just 梨 is reported; in row 2 the boosting
    // food itself is unknown.
    WriteAsset("tables/foodImpactCSV.csv", "ID,食物,影响列表\n1,苹果,\"{香蕉,梨}\"\n2,桃子,{香蕉}\n");
    // Row 1 has two faults, an unknown result and two partners for one result. Row 2 gives another
    // result than row 1 for 苹果 and 香蕉, which the check does not report.
    WriteAsset("tables/foodMergeCSV.csv",
               "ID,融合水果,融合列表,融合结果\n1,苹果,\"{香蕉,鸡蛋}\",{沙拉}\n2,香蕉,{苹果},{鸡蛋}\n");
    // ID 3 stands where 2 is due. The next level due is then one past the id just read, 3 + 1 = 4,
    // so ID 2 is reported as well.
    WriteAsset("tables/TaskCSV.csv", "ID,剩余天数,需要金币\n1,3,40\n3,4,x\n2,5,60\n");
    LoadTables();
    // The lists are compared element by element, so the order of the faults counts: foods,
    // impacts, merges, then levels.
    EXPECT_EQ(TableCheck::CheckLoadedTables(), (std::vector<std::string>{
                                                   "foodItemCSV ID 2 (香蕉): 进化食物 煎饼 没有模板",
                                                   "foodItemCSV ID 3 (鸡蛋): 自生产食物 小鸡 没有模板",
                                                   "foodImpactCSV ID 1: 影响列表中的 梨 没有模板",
                                                   "foodImpactCSV ID 2: 食物 桃子 没有模板",
                                                   "foodMergeCSV ID 1: 融合结果中的 沙拉 没有模板",
                                                   "foodMergeCSV ID 1: 融合列表有 2 项，融合结果有 1 项",
                                                   "TaskCSV ID 3: 关卡顺序错误，应为关卡 2",
                                                   "TaskCSV ID 3 列 需要金币 不是整数: \"x\"",
                                                   "TaskCSV ID 2: 关卡顺序错误，应为关卡 4",
                                               }));
}

TEST_F(TableCheckTest, UnreadableFoodTableIsReportedAsItsCellError) {
    WriteAsset(
        "tables/foodItemCSV.csv",
        "ID,itemName,itemDesc,rarityLV,probability,baseOut,delayOut,probabilityTimer,delayTimer,"
        "selfDestroyTimer,selfDestroyPro,selfDestroyOut,selfDestroyEvolution,selfMadeTimer,selfMadePro,"
        "selfMadeFood,selfMadeFoodCount,isOtherFoodEffect,AddEffect,MultiplyEffect,MaxEffectCount,inBag,"
        "Cost\n1,苹果,a,1,70,many,0,1,0,0,0,,,0,0,,,0,0,0,0,1,10\n");
    LoadTables();
    auto faults = TableCheck::CheckLoadedTables();
    // The bad baseOut cell "many" must give exactly one fault. ASSERT guards the index below.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("baseOut"), std::string::npos) << faults[0];
}

}  // namespace
