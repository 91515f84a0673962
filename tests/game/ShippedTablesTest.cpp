// The four tables that ship with the game: they load cleanly and their contents fit the rules
// that use them (names that refer to foods exist, count cells are ranges, boosted foods have an
// effect, early offers are cheap, levels rise).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/GameTestUtil.h"
#include "game/board/FoodItem.h"
#include "game/core/CSVDataManager.h"
#include "game/core/GlobalDef.h"
#include "support/LogCapture.h"

namespace {

// An absent value turns into the text "<missing>", which FlagCell rejects as neither 0 nor 1, and
// the text then shows up in the failure message.
std::string Cell(const char* table, const std::string& id, const char* column) {
    return CSVDataManager::GetValueByIDAndColumn(table, id, column).value_or("<missing>");
}

// A cell that does not parse is reported with its table, row and column, and the test goes on.
// EXPECT is needed here because the ASSERT macros return without a value and cannot be used in a
// function returning int.
int IntCell(const char* table, const std::string& id, const char* column) {
    int v = 0;
    EXPECT_TRUE(CSVDataManager::TryParseInt(Cell(table, id, column), v))
        << table << " " << id << " " << column;
    return v;
}

// Any text besides "0" and "1" is a failure and then reads as false, so "true" or an empty cell
// cannot pass as a flag.
bool FlagCell(const std::string& id, const char* column) {
    std::string text = Cell(GlobalDef::FOODITEMCSV, id, column);
    EXPECT_TRUE(text == "0" || text == "1") << id << " " << column << " " << text;
    return text == "1";
}

// Loads the shipped tables for each test and turns the food rows into FoodItem values, so that the
// tests compare numbers and names. The cells go through the checking helpers above, so one
// malformed food cell fails all tests of this fixture, not just one.
class ShippedTables : public ::testing::Test {
  protected:
    void SetUp() override {
        GameObject::Create("CSV")->AddComponent<CSVDataManager>();
        // The messages of the load are set aside and the log emptied, so that log holds just what
        // later reads raise. The tests that end by expecting an empty log depend on this.
        loadLog = log.lines;
        log.Clear();
        using namespace GlobalDef;
        // The foods keep the order in which the ids are returned; the numbering test relies on
        // that order.
        for (const std::string& id : CSVDataManager::GetAllIDs(FOODITEMCSV)) {
            FoodItem t;
            // An id that does not start with a number makes stoi throw, which fails the test
            // during set-up.
            t.itemId = std::stoi(id);
            t.itemName = Cell(FOODITEMCSV, id, ITEMNAME);
            t.itemDesc = Cell(FOODITEMCSV, id, ITEMDESC);
            t.rarityLV = IntCell(FOODITEMCSV, id, RARITYLV);
            t.probability = IntCell(FOODITEMCSV, id, PROBABILITY);
            t.baseOut = IntCell(FOODITEMCSV, id, BASEOUT);
            t.delayOut = IntCell(FOODITEMCSV, id, DELAYOUT);
            t.probabilityTimer = IntCell(FOODITEMCSV, id, PROBABILITY_TIMER);
            t.delayTimer = IntCell(FOODITEMCSV, id, DELAY_TIMER);
            t.selfDestroyTimer = IntCell(FOODITEMCSV, id, SELF_DESTROY_TIMER);
            t.selfDestroyPro = IntCell(FOODITEMCSV, id, SELF_DESTROY_PRO);
            t.selfDestroyOut = Cell(FOODITEMCSV, id, SELF_DESTROY_OUT);
            t.selfDestroyEvolution = Cell(FOODITEMCSV, id, SELF_DESTROY_EVOLUTION);
            t.selfMadeTimer = IntCell(FOODITEMCSV, id, SELF_MADE_TIMER);
            t.selfMadePro = IntCell(FOODITEMCSV, id, SELF_MADE_PRO);
            t.selfMadeFood = Cell(FOODITEMCSV, id, SELF_MADE_FOOD);
            t.selfMadeFoodCount = Cell(FOODITEMCSV, id, SELF_MADE_FOOD_COUNT);
            t.isOtherFoodEffect = FlagCell(id, IS_OTHER_FOOD_EFFECT);
            t.AddEffect = IntCell(FOODITEMCSV, id, ADDEFFECT);
            t.MultiplyEffect = IntCell(FOODITEMCSV, id, MULTIPLYEFFECT);
            t.MaxEffectCount = IntCell(FOODITEMCSV, id, MAXEFFECTCOUNT);
            t.inBag = FlagCell(id, INBAG);
            t.cost = IntCell(FOODITEMCSV, id, COST);
            foods.push_back(t);
        }
    }

    // Returns the first food with exactly this name, or null if there is none. The pointer leads
    // into foods and stays valid because the list no longer changes after SetUp.
    const FoodItem* Find(const std::string& name) const {
        for (auto& f : foods)
            if (f.itemName == name) return &f;
        return nullptr;
    }
    // An empty food list gives false, so the coverage checks built on this cannot pass on an empty
    // table.
    bool Any(const std::function<bool(const FoodItem&)>& pred) const {
        return std::any_of(foods.begin(), foods.end(), pred);
    }

    // The order of these members matters: the log is built before the assets and the engine and
    // destroyed after them, and the engine is gone before the asset scope ends.
    LogCapture log;
    ScopedAssets assets{FOODSTALL_ASSETS_DIR};
    Engine engine;
    std::vector<std::pair<LogLevel, std::string>> loadLog;
    std::vector<FoodItem> foods;
};

TEST_F(ShippedTables, LoadWithoutWarningsOrErrors) {
    for (auto& [level, text] : loadLog) EXPECT_EQ(level, LogLevel::Info) << text;
    // The summary has to be the last message of the load, and it has to count four tables.
    EXPECT_EQ(loadLog.back().second, "[CSVDataManager] 加载完成，共 4 个表格");
    EXPECT_TRUE(log.lines.empty());  // reading every cell of the food table raised nothing either
}

TEST_F(ShippedTables, FoodsAreNumberedFromOneWithUniqueNames) {
    // A lower bound, so foods can be added without touching this test.
    ASSERT_GE(foods.size(), 36u);
    std::set<std::string> names;
    for (size_t i = 0; i < foods.size(); ++i) {
        const FoodItem& f = foods[i];
        // Ids run without gaps in row order: index 0 holds id 1 and index 35 holds id 36. A row
        // put in the middle means renumbering the rows after it.
        EXPECT_EQ(f.itemId, static_cast<int>(i) + 1);  // pictures are numbered by id
        // The second part of insert's result is false when the name is already in the set. Names
        // have to be unique because the other tables refer to foods by name.
        EXPECT_TRUE(names.insert(f.itemName).second) << f.itemName;
        EXPECT_FALSE(f.itemDesc.empty()) << f.itemName;
        EXPECT_TRUE(f.rarityLV >= 1 && f.rarityLV <= 3) << f.itemName;
        EXPECT_TRUE(f.probability >= 0 && f.probability <= 100) << f.itemName;
        EXPECT_TRUE(f.selfDestroyPro >= 0 && f.selfDestroyPro <= 100) << f.itemName;
        EXPECT_TRUE(f.selfMadePro >= 0 && f.selfMadePro <= 100) << f.itemName;
        EXPECT_GE(f.baseOut, 1) << f.itemName;
        // A food that can be offered is also sold, and one that is never offered is not.
        EXPECT_EQ(f.probabilityTimer > 0, f.cost > 0) << f.itemName;
    }
    for (int rarity = 1; rarity <= 3; ++rarity)
        EXPECT_TRUE(Any([&](const FoodItem& f) { return f.rarityLV == rarity; })) << rarity;
}

TEST_F(ShippedTables, EveryEffectOfTheFoodTableIsUsed) {
    // Each entry pairs a kind of effect with a test for it, and at least one food has to match, so
    // that a change of the table cannot leave an effect without a food. One food may match several
    // entries: AddEffect 1, MultiplyEffect 2 and MaxEffectCount 3 on a boostable food count as
    // both boosts and as a capped boost.
    const std::map<std::string, std::function<bool(const FoodItem&)>> uses = {
        {"additive boost only",
         [](auto& f) { return f.isOtherFoodEffect && f.AddEffect > 0 && f.MultiplyEffect <= 0; }},
        {"multiplicative boost only",
         [](auto& f) { return f.isOtherFoodEffect && f.MultiplyEffect > 0 && f.AddEffect <= 0; }},
        {"both boosts",
         [](auto& f) { return f.isOtherFoodEffect && f.MultiplyEffect > 0 && f.AddEffect > 0; }},
        {"capped boost", [](auto& f) { return f.isOtherFoodEffect && f.MaxEffectCount > 0; }},
        {"uncapped boost", [](auto& f) { return f.isOtherFoodEffect && f.MaxEffectCount <= 0; }},
        {"delayed output every k days", [](auto& f) { return f.delayOut > 0 && f.delayTimer > 0; }},
        {"delayed output every day", [](auto& f) { return f.delayOut > 0 && f.delayTimer == 0; }},
        {"self-destruction with evolution",
         [](auto& f) {
             // An empty cell and "0" both mean that the food leaves nothing behind, so both have
             // to be ruled out before the text counts as a name.
             return f.selfDestroyPro > 0 && !f.selfDestroyEvolution.empty() && f.selfDestroyEvolution != "0";
         }},
        {"self-destruction without evolution",
         [](auto& f) {
             return f.selfDestroyPro > 0 && (f.selfDestroyEvolution.empty() || f.selfDestroyEvolution == "0");
         }},
        {"self-destruction that may fail",
         [](auto& f) { return f.selfDestroyPro > 0 && f.selfDestroyPro < 100; }},
        {"self-made food", [](auto& f) { return f.selfMadePro > 0; }},
        {"never offered", [](auto& f) { return f.probabilityTimer <= 0; }},
        {"offered later", [](auto& f) { return f.probabilityTimer > 5; }},
    };
    for (auto& [what, pred] : uses) EXPECT_TRUE(Any(pred)) << what;
}

TEST_F(ShippedTables, FoodsNamedByOtherFoodsExist) {
    for (const FoodItem& f : foods) {
        // The evolution is looked up as a name just when the food can destroy itself and the cell
        // holds more than the two spellings of none.
        if (f.selfDestroyPro > 0 && !f.selfDestroyEvolution.empty() && f.selfDestroyEvolution != "0") {
            EXPECT_TRUE(Find(f.selfDestroyEvolution)) << f.itemName << " -> " << f.selfDestroyEvolution;
            EXPECT_NE(f.selfDestroyEvolution, f.itemName);
        } else {
            // With a chance of 0 a leftover name fails here, since that evolution could never
            // happen.
            EXPECT_TRUE(f.selfDestroyEvolution.empty() || f.selfDestroyEvolution == "0") << f.itemName;
        }
        // The made food must exist and must not make foods itself. This bars loops as well as
        // self-making: if A made B and B made A, B would have a chance above 0 and A's check would
        // fail.
        if (f.selfMadePro > 0) {
            const FoodItem* made = Find(f.selfMadeFood);
            // ASSERT stops the test here because made is dereferenced next.
            ASSERT_TRUE(made) << f.itemName << " makes " << f.selfMadeFood;
            // A food that makes itself would fill the bag without end.
            EXPECT_LE(made->selfMadePro, 0) << f.itemName;
        } else {
            // Here the cell has to be truly empty; "0" is not accepted as it is for an evolution.
            EXPECT_TRUE(f.selfMadeFood.empty()) << f.itemName;
        }
    }
}

TEST_F(ShippedTables, CountCellsAreRangesOrEmpty) {
    for (const FoodItem& f : foods) {
        // The gold paid on self-destruction and the number of self-made foods share one format. A
        // cell "(3,5)" gives min 3 and max 5 and passes, while a lower bound of 0 fails.
        for (const std::string* cell : {&f.selfDestroyOut, &f.selfMadeFoodCount}) {
            if (cell->empty()) continue;  // counts as 1 without a warning
            int min = 0, max = 0;
            EXPECT_TRUE(CSVDataManager::ParseRange(*cell, min, max)) << f.itemName << " " << *cell;
            EXPECT_TRUE(min >= 1 && min <= max) << f.itemName << " " << *cell;
        }
        // A count without a chance would have no effect, so the cell must stay empty when the
        // chance is 0; the same holds for self-made foods below.
        if (f.selfDestroyPro <= 0) {
            EXPECT_TRUE(f.selfDestroyOut.empty()) << f.itemName;
        }
        if (f.selfMadePro <= 0) {
            EXPECT_TRUE(f.selfMadeFoodCount.empty()) << f.itemName;
        }
    }
    EXPECT_TRUE(log.lines.empty());
}

// Checks the table in both directions: a food listed as a target must accept boosts, and a food
// marked as boostable must be a target of at least one row. The set boosted gathers the targets
// for the second half.
TEST_F(ShippedTables, ImpactsBoostFoodsThatAreBoostable) {
    using namespace GlobalDef;
    std::vector<std::string> ids = CSVDataManager::GetAllIDs(FOODIMPACTCSV);
    ASSERT_FALSE(ids.empty());
    std::set<std::string> boosted;
    for (const std::string& id : ids) {
        EXPECT_TRUE(Find(Cell(FOODIMPACTCSV, id, IMPACT_FOOD))) << id;
        for (const std::string& target :
             CSVDataManager::ParseStringList(Cell(FOODIMPACTCSV, id, IMPACT_LIST))) {
            const FoodItem* t = Find(target);
            // ASSERT, since t is dereferenced in the next check.
            ASSERT_TRUE(t) << target;
            // A boosted food without either effect would earn nothing at all.
            EXPECT_TRUE(t->isOtherFoodEffect && (t->AddEffect > 0 || t->MultiplyEffect > 0)) << target;
            boosted.insert(target);
        }
    }
    // A food marked as boostable that no row lists could never receive its boost.
    for (const FoodItem& f : foods)
        if (f.isOtherFoodEffect) {
            EXPECT_TRUE(boosted.count(f.itemName)) << f.itemName << " is never boosted";
        }
    EXPECT_TRUE(log.lines.empty());
}

// Collects the recipes under ordered pairs and then looks up the mirror of each. If A dropped on B
// gives C, then B dropped on A must be listed too and give C as well; a food merged with itself is
// its own mirror.
TEST_F(ShippedTables, RecipesWorkInBothDropDirections) {
    using namespace GlobalDef;
    std::map<std::pair<std::string, std::string>, std::string> recipes;
    for (const std::string& id : CSVDataManager::GetAllIDs(FOODMERGECSV)) {
        std::string food = Cell(FOODMERGECSV, id, MERGE_FOOD);
        auto partners = CSVDataManager::ParseStringList(Cell(FOODMERGECSV, id, MERGE_LIST));
        auto results = CSVDataManager::ParseStringList(Cell(FOODMERGECSV, id, MERGE_RESULT));
        EXPECT_TRUE(Find(food)) << food;
        // The two lists are parallel: partner i gives result i.
        EXPECT_EQ(partners.size(), results.size()) << id;
        // A difference in length is reported above without ending the test, so the shorter list
        // limits the index.
        for (size_t i = 0; i < std::min(partners.size(), results.size()); ++i) {
            EXPECT_TRUE(Find(partners[i])) << partners[i];
            const FoodItem* result = Find(results[i]);
            ASSERT_TRUE(result) << results[i];
            // A merge never lowers rarity: foods of rarity 1 and 2 must give a result of 2 or
            // higher.
            EXPECT_GE(result->rarityLV, std::max(Find(food)->rarityLV, Find(partners[i])->rarityLV));
            // If a pair is listed twice, the later result replaces the earlier one and is the one
            // compared below.
            recipes[{food, partners[i]}] = results[i];
        }
    }
    ASSERT_FALSE(recipes.empty());
    for (auto& [pair, result] : recipes) {
        auto reverse = recipes.find({pair.second, pair.first});
        // ASSERT, because reverse is dereferenced next and the end iterator must not be.
        ASSERT_NE(reverse, recipes.end()) << pair.first << " + " << pair.second;
        EXPECT_EQ(reverse->second, result);
    }
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(ShippedTables, StartingSetAndEarlyOffersAreCheapFoods) {
    int inBag = 0;
    for (const FoodItem& f : foods) {
        // Foods the player starts with are of the lowest rarity, can be offered from day 1 and
        // cost at most 10.
        if (f.inBag) {
            ++inBag;
            EXPECT_EQ(f.rarityLV, 1) << f.itemName;
            EXPECT_EQ(f.probabilityTimer, 1) << f.itemName;
            EXPECT_LE(f.cost, 10) << f.itemName;
        }
        // The first offers come on days 2 to 4.
        if (f.probabilityTimer >= 1 && f.probabilityTimer <= 4) {
            EXPECT_EQ(f.rarityLV, 1) << f.itemName;
        }
        // The rarest foods wait until day 10 or later. Those with a timer of 0 are never offered
        // and are exempt.
        if (f.rarityLV == 3 && f.probabilityTimer > 0) {
            EXPECT_GE(f.probabilityTimer, 10) << f.itemName;
        }
    }
    // The starting set has to hold between 3 and 6 foods, both bounds included.
    EXPECT_GE(inBag, 3);
    EXPECT_LE(inBag, 6);
}

TEST_F(ShippedTables, SeventeenLevelsWithRisingDaysAndRent) {
    using namespace GlobalDef;
    std::vector<std::string> ids = CSVDataManager::GetAllIDs(TASKCSV);
    ASSERT_EQ(ids.size(), 17u);
    // Starting from 0 makes the first level subject to the same checks: its rent must be at least
    // 1.
    int lastDays = 0, lastGold = 0;
    for (int level = 1; level <= 17; ++level) {
        std::string id = std::to_string(level);
        // Rows must stand in level order, so index 0 holds "1" and index 16 holds "17".
        EXPECT_EQ(ids[level - 1], id);
        int days = IntCell(TASKCSV, id, TASK_REMAIN_DAY);
        int gold = IntCell(TASKCSV, id, TASK_NEED_GOLD);
        // The days may stay equal from one level to the next, while the rent must rise at each
        // step.
        EXPECT_GE(days, lastDays) << level;
        EXPECT_GT(gold, lastGold) << level;
        lastDays = days;
        lastGold = gold;
    }
    // Equal days pass the loop, so this makes sure that they rise at least once between the first
    // level and the last.
    EXPECT_GT(lastDays, IntCell(TASKCSV, "1", TASK_REMAIN_DAY));
}

TEST_F(ShippedTables, EveryFoodHasAPicture) {
    std::ifstream in(FOODSTALL_ASSETS_DIR "/food_pictures.json");
    ASSERT_TRUE(in);
    nlohmann::json pictures = nlohmann::json::parse(in);
    // Equal sizes together with the lookup of each id below make the match one to one: no food
    // lacks a picture and no picture is left over.
    ASSERT_EQ(pictures.size(), foods.size());
    for (const FoodItem& f : foods) {
        // at throws when the id has no entry, which also fails the test.
        const nlohmann::json& p = pictures.at(std::to_string(f.itemId));
        ASSERT_FALSE(p.at("codepoints").empty()) << f.itemName;
        for (const std::string cp : p.at("codepoints")) {
            // Code points are written as 4 to 6 hexadecimal digits in upper case: "1F34E" passes,
            // "1f34e" and "U+1F34E" do not.
            EXPECT_TRUE(cp.size() >= 4 && cp.size() <= 6) << cp;
            EXPECT_EQ(cp.find_first_not_of("0123456789ABCDEF"), std::string::npos) << cp;
        }
        EXPECT_FALSE(p.at("label").get<std::string>().empty()) << f.itemName;
    }
}

}  // namespace
