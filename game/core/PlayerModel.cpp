/*
 * Holds the player's progress in memory and keeps it as one JSON record on the disk. Loading
 * brings the saved numbers into range, starts a new player when no record can be read, and rolls
 * back a settlement that was cut short. The methods that change progress afterwards store the
 * whole record through SavePlayerData, so the members must be loaded before the first save.
 * BeginSettlement stores a guard with a snapshot and EndSettlement clears both; gold added and a
 * day counted between the two are undone by the next load if the guard is still set.
 */
#include "game/core/PlayerModel.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Saturating.h"
#include "game/core/FileName.h"
#include "game/core/GameData.h"
#include "game/core/JsonFields.h"
#include "game/core/JsonSaveManager.h"

// nlohmann finds this pair by the type of its argument when SaveData builds the JSON and LoadData
// calls get_to, so both stay outside the unnamed namespace below.
void to_json(nlohmann::ordered_json& j, const GameData& r) { JsonFields::Write(j, r); }
void from_json(const nlohmann::ordered_json& j, GameData& r) { JsonFields::Read(j, r); }

namespace {

// Grid indices run from 0 to 19. IsAllGridsUnlocked compares the list's size with this count, so
// the list must stay free of duplicates and foreign indices.
constexpr int kGridCount = 20;
constexpr int kMax = std::numeric_limits<int>::max();

// A saved value outside what the game can hold is brought in with a warning naming it.
int InRange(const char* field, int value, int lo, int hi) {
    // A saved currentLevel of 0 with the range 1 to kMax comes back as 1 and is logged; a value
    // already in range passes silently.
    int clamped = std::clamp(value, lo, hi);
    if (clamped != value)
        Log::Warning("{0} {1} 的值 {2} 超出范围，已改为 {3}", FileName::GameData, field, value, clamped);
    return clamped;
}

}  // namespace

const std::vector<int>& PlayerModel::InitialGrids() {
    static const std::vector<int> grids{6, 7, 8, 11, 12, 13, 16, 17, 18};
    return grids;
}

// A field added to the record needs a line here, in SetNewPlayer and in LoadPlayerData; left out
// here, it would go into the file with GameData's own default at every save.
void PlayerModel::SavePlayerData() {
    GameData d;
    d.luckStar = LuckStar.Value();
    d.playerGold = PlayerGold.Value();
    d.totalRounds = TotalRounds.Value();
    d.currentRound = CurrentRound.Value();
    d.remainingRounds = RemainingRounds.Value();
    d.targetGold = TargetGold.Value();
    d.currentLevel = CurrentLevel.Value();
    d.isFirstLoadLevel = IsFirstLoadLevel.Value();
    d.isFirstPlayStartAnime = IsFirstPlayStartAnime.Value();
    d.isFirstPlayShopAnime = IsFirstPlayShopAnime.Value();
    d.isFirstPlayHowToPlayAnime = isFirstPlayHowToPlayAnime.Value();
    d.unlockedGrids = UnlockedGrids;
    d.rentPaidCount = RentPaidCount.Value();
    d.todayAdWatchCount = TodayAdWatchCount.Value();
    d.lastAdWatchDate = LastAdWatchDate;
    d.shopFoodIds = ShopFoodIds;
    d.soundSwitch = soundSwitch;
    d.musicSwitch = musicSwitch;
    d.fastSettlement = fastSettlement;
    d.isInSettlement = IsInSettlement;
    d.goldBeforeSettlement = GoldBeforeSettlement;
    d.remainingRoundsBeforeSettlement = RemainingRoundsBeforeSettlement;
    d.currentRoundBeforeSettlement = CurrentRoundBeforeSettlement;
    d.totalRoundsBeforeSettlement = TotalRoundsBeforeSettlement;
    JsonSaveManager::SaveData(d, FileName::GameData);
}

// Sets memory only; the caller saves. The cleared LastAdWatchDate matches no day, so the first
// advert query stamps today's date.
void PlayerModel::SetNewPlayer() {
    LuckStar.SetValueWithoutEvent(0);
    PlayerGold.SetValueWithoutEvent(0);
    TotalRounds.SetValueWithoutEvent(1);
    CurrentRound.SetValueWithoutEvent(0);
    RemainingRounds.SetValueWithoutEvent(10);
    TargetGold.SetValueWithoutEvent(100);
    CurrentLevel.SetValueWithoutEvent(1);
    IsFirstLoadLevel.SetValueWithoutEvent(true);
    IsFirstPlayStartAnime.SetValueWithoutEvent(true);
    IsFirstPlayShopAnime.SetValueWithoutEvent(true);
    isFirstPlayHowToPlayAnime.SetValueWithoutEvent(true);
    UnlockedGrids = InitialGrids();
    RentPaidCount.SetValueWithoutEvent(0);
    TodayAdWatchCount.SetValueWithoutEvent(0);
    LastAdWatchDate.clear();
    soundSwitch = true;
    musicSwitch = true;
    fastSettlement = false;
    ShopFoodIds.reset();
    ClearSettlementState();
}

void PlayerModel::LoadPlayerData() {
    // A missing file and one that is unreadable along with its backup look the same here: both
    // give nothing and lead to a new player.
    std::optional<GameData> data = JsonSaveManager::LoadData<GameData>(FileName::GameData);
    if (!data) {
        SetNewPlayer();
        SavePlayerData();
        Log::Info("[PlayerModel] 创建新玩家数据");
        return;
    }
    // Nobody listens yet while the model loads, so the values are taken over silently.
    LuckStar.SetValueWithoutEvent(InRange("luckStar", data->luckStar, 0, kMax));
    PlayerGold.SetValueWithoutEvent(InRange("playerGold", data->playerGold, 0, kMax));
    TotalRounds.SetValueWithoutEvent(InRange("totalRounds", data->totalRounds, 0, kMax));
    CurrentRound.SetValueWithoutEvent(InRange("currentRound", data->currentRound, 0, kMax));
    RemainingRounds.SetValueWithoutEvent(InRange("remainingRounds", data->remainingRounds, 0, kMax));
    TargetGold.SetValueWithoutEvent(InRange("targetGold", data->targetGold, 0, kMax));
    CurrentLevel.SetValueWithoutEvent(InRange("currentLevel", data->currentLevel, 1, kMax));
    IsFirstLoadLevel.SetValueWithoutEvent(data->isFirstLoadLevel);
    IsFirstPlayStartAnime.SetValueWithoutEvent(data->isFirstPlayStartAnime);
    IsFirstPlayShopAnime.SetValueWithoutEvent(data->isFirstPlayShopAnime);
    isFirstPlayHowToPlayAnime.SetValueWithoutEvent(data->isFirstPlayHowToPlayAnime);
    RentPaidCount.SetValueWithoutEvent(InRange("rentPaidCount", data->rentPaidCount, 0, kMax));
    TodayAdWatchCount.SetValueWithoutEvent(
        InRange("todayAdWatchCount", data->todayAdWatchCount, 0, MAX_AD_WATCH_PER_DAY));
    LastAdWatchDate = data->lastAdWatchDate;
    soundSwitch = data->soundSwitch;
    musicSwitch = data->musicSwitch;
    fastSettlement = data->fastSettlement;

    // A missing or empty list means the initial grids. Otherwise entries out of range or repeated
    // are dropped without a warning: {6, 6, 25, 7} becomes {6, 7}.
    if (data->unlockedGrids && !data->unlockedGrids->empty()) {
        std::vector<int> grids;
        for (int g : *data->unlockedGrids)
            if (g >= 0 && g < kGridCount && std::find(grids.begin(), grids.end(), g) == grids.end()) grids.push_back(g);
        UnlockedGrids = std::move(grids);
    } else {
        UnlockedGrids = InitialGrids();
    }
    ShopFoodIds = data->shopFoodIds;
    IsInSettlement = data->isInSettlement;
    GoldBeforeSettlement = InRange("goldBeforeSettlement", data->goldBeforeSettlement, 0, kMax);
    // The lower bound is -1 for the three day counters so that the mark for "no snapshot" survives
    // the clamp; 0 is a real count.
    RemainingRoundsBeforeSettlement =
        InRange("remainingRoundsBeforeSettlement", data->remainingRoundsBeforeSettlement, -1, kMax);
    CurrentRoundBeforeSettlement =
        InRange("currentRoundBeforeSettlement", data->currentRoundBeforeSettlement, -1, kMax);
    TotalRoundsBeforeSettlement =
        InRange("totalRoundsBeforeSettlement", data->totalRoundsBeforeSettlement, -1, kMax);

    // Must come after the members are taken over: on a new day it saves the whole record, and a
    // guard not yet loaded would be written as false. It comes before the roll-back, so that save
    // still carries the guard and its snapshot.
    CheckAndResetDailyAdCount();

    if (IsInSettlement) {
        // The settlement's snapshot says whether it had counted the day yet; files without one
        // give a day back.
        int days = RemainingRounds.Value();
        bool known = RemainingRoundsBeforeSettlement >= 0;
        // With a snapshot of 5 days, both 5 left (day not counted) and 4 left (day counted) give
        // 5. Without a snapshot, 4 left gives 5.
        int restored = known ? std::max(days, RemainingRoundsBeforeSettlement) : Saturating::Add(days, 1);
        Log::Info("[PlayerModel] 检测到未完成的结算！回滚金币: {0} -> {1}, 天数+1: {2} -> {3}",
                  PlayerGold.Value(), GoldBeforeSettlement, days, restored);
        PlayerGold.SetValueWithoutEvent(GoldBeforeSettlement);
        RemainingRounds.SetValueWithoutEvent(restored);
        // A full snapshot restores both counters exactly.
        if (known && CurrentRoundBeforeSettlement >= 0 && TotalRoundsBeforeSettlement >= 0) {
            CurrentRound.SetValueWithoutEvent(CurrentRoundBeforeSettlement);
            TotalRounds.SetValueWithoutEvent(TotalRoundsBeforeSettlement);
        } else if (known && restored > days) {
            // Only the days left were recorded, and they show that the day was counted, so each
            // counter steps back by one: 3 and 8 become 2 and 7, with floors of 0 and 1.
            CurrentRound.SetValueWithoutEvent(std::max(0, CurrentRound.Value() - 1));
            TotalRounds.SetValueWithoutEvent(std::max(1, TotalRounds.Value() - 1));
        }
        // Clears the guard and saves the restored values together; with the guard left set, the
        // next load would roll back again.
        EndSettlement();
    }
    Log::Info("[PlayerModel] 加载玩家数据: 金币={0}, 解锁格子数={1}, 交租次数={2}", PlayerGold.Value(),
              UnlockedGrids ? UnlockedGrids->size() : 0, RentPaidCount.Value());
}

// Gold and TotalRounds carry over: only the day count within the level restarts.
void PlayerModel::InitLevel(int level, int rounds, int target) {
    CurrentLevel.SetValue(level);
    RemainingRounds.SetValue(rounds);
    TargetGold.SetValue(target);
    CurrentRound.SetValue(0);
    SavePlayerData();
}

// Leaves the settlement guard alone. If the run ends before EndSettlement, the saved record holds
// the counted day beside the earlier snapshot, which is how the load tells that a day must be
// given back.
void PlayerModel::NextRound() {
    CurrentRound.SetValue(Saturating::Add(CurrentRound.Value(), 1));
    TotalRounds.SetValue(Saturating::Add(TotalRounds.Value(), 1));
    RemainingRounds.SetValue(Saturating::Sub(RemainingRounds.Value(), 1));
    SavePlayerData();
    JsonSaveManager::Commit();
}

// Call it before the settlement changes gold or days, and once per settlement: a second call would
// replace the snapshot with values already changed.
void PlayerModel::BeginSettlement() {
    IsInSettlement = true;
    GoldBeforeSettlement = PlayerGold.Value();
    RemainingRoundsBeforeSettlement = RemainingRounds.Value();
    CurrentRoundBeforeSettlement = CurrentRound.Value();
    TotalRoundsBeforeSettlement = TotalRounds.Value();
    SavePlayerData();
    JsonSaveManager::Commit();
}

// One save holds both the settled gold and the cleared guard, so no record has the guard off with
// the gold missing.
void PlayerModel::EndSettlement() {
    ClearSettlementState();
    SavePlayerData();
    JsonSaveManager::Commit();
}

// Does not save; both callers' paths do so afterwards.
void PlayerModel::ClearSettlementState() {
    IsInSettlement = false;
    GoldBeforeSettlement = 0;
    RemainingRoundsBeforeSettlement = -1;
    CurrentRoundBeforeSettlement = -1;
    TotalRoundsBeforeSettlement = -1;
}

// During a settlement the new gold stays in memory, though any other save made meanwhile stores it
// with the guard still set, and a load then returns to GoldBeforeSettlement.
void PlayerModel::AddGold(int amount) {
    // No gold of a settlement is credited before its guard is on the disk.
    if (IsInSettlement) JsonSaveManager::AwaitCommitted();
    PlayerGold.SetValue(Saturating::Add(PlayerGold.Value(), amount));
    // A settlement's gold is not final until its day is counted, which saves it; a restart
    // before that rolls it back anyway.
    if (!IsInSettlement) SavePlayerData();
}

// Reaching the target exactly is enough: 100 of 100 clears the level.
bool PlayerModel::IsLevelCleared() const { return PlayerGold.Value() >= TargetGold.Value(); }
// Looks at the days alone; whether the target was met is for IsLevelCleared.
bool PlayerModel::IsGameOver() const { return RemainingRounds.Value() <= 0; }

bool PlayerModel::IsGridUnlocked(int gridIndex) const {
    return UnlockedGrids && std::find(UnlockedGrids->begin(), UnlockedGrids->end(), gridIndex) != UnlockedGrids->end();
}

// False means nothing was changed or saved: the index is out of range or already unlocked.
bool PlayerModel::UnlockGrid(int gridIndex) {
    if (gridIndex < 0 || gridIndex >= kGridCount) return false;
    if (!UnlockedGrids) UnlockedGrids.emplace();
    if (IsGridUnlocked(gridIndex)) return false;
    UnlockedGrids->push_back(gridIndex);
    SavePlayerData();
    Log::Info("[PlayerModel] 解锁格子: {0}", gridIndex);
    return true;
}

// The caller gets the live list, so changes made through it skip UnlockGrid's checks and need a
// SavePlayerData of their own.
std::vector<int>& PlayerModel::GetUnlockedGrids() {
    if (!UnlockedGrids) UnlockedGrids.emplace();
    return *UnlockedGrids;
}

bool PlayerModel::IsAllGridsUnlocked() const {
    return UnlockedGrids && UnlockedGrids->size() >= static_cast<std::size_t>(kGridCount);
}

// True only tells the caller that a grid may be unlocked; choosing one and calling UnlockGrid is
// left to it. With UNLOCK_GRID_EVERY_N_ROUNDS at 1, a count of 0 rises to 1, meets the limit and
// returns to 0, so one payment earns a grid.
bool PlayerModel::AddRentPaidAndCheckUnlock() {
    if (IsAllGridsUnlocked()) {
        Log::Info("[PlayerModel] 所有格子都已解锁，不再解锁");
        return false;
    }
    RentPaidCount.SetValue(RentPaidCount.Value() + 1);
    SavePlayerData();
    if (RentPaidCount.Value() >= UNLOCK_GRID_EVERY_N_ROUNDS) {
        RentPaidCount.SetValue(0);
        SavePlayerData();
        Log::Info("[PlayerModel] 交租{0}次，可以解锁一个格子", UNLOCK_GRID_EVERY_N_ROUNDS);
        return true;
    }
    Log::Info("[PlayerModel] 交租次数: {0}/{1}", RentPaidCount.Value(), UNLOCK_GRID_EVERY_N_ROUNDS);
    return false;
}

// Also restarts the rent count and the total days; gold and level stay.
void PlayerModel::ResetGridsToInitial() {
    UnlockedGrids = InitialGrids();
    RentPaidCount.SetValue(0);
    TotalRounds.SetValue(1);
    SavePlayerData();
    Log::Info("[PlayerModel] 格子已重置到初始状态");
}

// Zero padding keeps the text at a fixed width, so month 3, day 5 ends in "0305".
std::string PlayerModel::GetTodayDateString() const {
    LocalDateTime now = Platform::Clock().Now();
    return fmt::format("{:04}{:02}{:02}", now.year, now.month, now.day);
}

// Compares for equality only: an empty date or a clock set back also counts as a new day. On the
// same day it returns without saving, so the queries below can call it freely.
void PlayerModel::CheckAndResetDailyAdCount() {
    std::string today = GetTodayDateString();
    if (LastAdWatchDate == today) return;
    TodayAdWatchCount.SetValue(0);
    LastAdWatchDate = today;
    SavePlayerData();
    Log::Info("[PlayerModel] 新的一天，重置广告次数。日期: " + today);
}

bool PlayerModel::CanWatchAd() {
    CheckAndResetDailyAdCount();
    return TodayAdWatchCount.Value() < MAX_AD_WATCH_PER_DAY;
}

// After 3 adverts 17 remain. The floor of 0 covers a count set above the limit from outside, as
// the property is public.
int PlayerModel::GetRemainingAdCount() {
    CheckAndResetDailyAdCount();
    return std::max(0, MAX_AD_WATCH_PER_DAY - TodayAdWatchCount.Value());
}
