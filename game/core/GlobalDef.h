#pragma once
// Names of the data tables and their columns, and the advertising SDK's ids.
#include <string>

namespace GlobalDef {

// Tables.
inline constexpr const char* FOODITEMCSV = "foodItemCSV";
inline constexpr const char* FOODIMPACTCSV = "foodImpactCSV";
inline constexpr const char* FOODMERGECSV = "foodMergeCSV";
inline constexpr const char* TASKCSV = "TaskCSV";

// The id column of every table.
inline constexpr const char* ID = "ID";

// foodItemCSV.
inline constexpr const char* ITEMNAME = "itemName";
inline constexpr const char* ITEMDESC = "itemDesc";
inline constexpr const char* RARITYLV = "rarityLV";
inline constexpr const char* PROBABILITY = "probability";
inline constexpr const char* BASEOUT = "baseOut";
inline constexpr const char* DELAYOUT = "delayOut";
inline constexpr const char* PROBABILITY_TIMER = "probabilityTimer";
inline constexpr const char* DELAY_TIMER = "delayTimer";
inline constexpr const char* SELF_DESTROY_TIMER = "selfDestroyTimer";
inline constexpr const char* SELF_DESTROY_PRO = "selfDestroyPro";
inline constexpr const char* SELF_DESTROY_OUT = "selfDestroyOut";
inline constexpr const char* SELF_DESTROY_EVOLUTION = "selfDestroyEvolution";
inline constexpr const char* SELF_MADE_TIMER = "selfMadeTimer";
inline constexpr const char* SELF_MADE_PRO = "selfMadePro";
inline constexpr const char* SELF_MADE_FOOD = "selfMadeFood";
inline constexpr const char* SELF_MADE_FOOD_COUNT = "selfMadeFoodCount";
inline constexpr const char* IS_OTHER_FOOD_EFFECT = "isOtherFoodEffect";
inline constexpr const char* ADDEFFECT = "AddEffect";
inline constexpr const char* MULTIPLYEFFECT = "MultiplyEffect";
inline constexpr const char* MAXEFFECTCOUNT = "MaxEffectCount";
inline constexpr const char* INBAG = "inBag";
inline constexpr const char* COST = "Cost";

// foodImpactCSV.
inline constexpr const char* IMPACT_FOOD = "食物";
inline constexpr const char* IMPACT_LIST = "影响列表";

// foodMergeCSV.
inline constexpr const char* MERGE_FOOD = "融合水果";
inline constexpr const char* MERGE_LIST = "融合列表";
inline constexpr const char* MERGE_RESULT = "融合结果";

// TaskCSV.
inline constexpr const char* TASK_REMAIN_DAY = "剩余天数";
inline constexpr const char* TASK_NEED_GOLD = "需要金币";

// The advertising SDK's application id and key. They are build settings, never written into
// code: the advert settings fill them in at start-up, before the SDK is initialised.
inline std::string APPID;
inline std::string APPKEY;

}  // namespace GlobalDef
