#pragma once
// The player's progress: gold, luck stars, level, days, plates, the daily advert allowance, the
// saved shop offer, the sound switches, first-time flags and the settlement guard. Loaded from
// "gameData_v5.json" when the architecture initialises it; every change it makes is saved (the
// gold a settlement adds, with the day's end).
#include <optional>
#include <string>
#include <vector>

#include "framework/Architecture.h"
#include "framework/BindableProperty.h"

class PlayerModel : public AbstractModel {
public:
    static constexpr int UNLOCK_GRID_EVERY_N_ROUNDS = 1;
    static constexpr int MAX_AD_WATCH_PER_DAY = 20;
    static constexpr int WIN_TOTAL_DAYS = 17;
    static const std::vector<int>& InitialGrids();

    BindableProperty<int> LuckStar{0};
    BindableProperty<int> PlayerGold{0};
    BindableProperty<int> TotalRounds{1};
    BindableProperty<int> CurrentRound{0};
    BindableProperty<int> RemainingRounds{10};
    BindableProperty<int> TargetGold{100};
    BindableProperty<int> CurrentLevel{1};
    BindableProperty<bool> IsFirstLoadLevel{true};
    BindableProperty<bool> IsFirstPlayStartAnime{true};
    BindableProperty<bool> IsFirstPlayShopAnime{true};
    BindableProperty<bool> isFirstPlayHowToPlayAnime{true};
    std::optional<std::vector<int>> UnlockedGrids = InitialGrids();
    BindableProperty<int> RentPaidCount{0};
    BindableProperty<int> TodayAdWatchCount{0};
    std::string LastAdWatchDate;
    bool soundSwitch = true;
    bool musicSwitch = true;
    // The day's start and its settlement play at double speed (same events, same gold).
    bool fastSettlement = false;
    std::optional<std::vector<int>> ShopFoodIds;
    bool IsInSettlement = false;
    int GoldBeforeSettlement = 0;
    // The days left when the settlement began (-1: none): a roll-back gives a day back only when
    // the settlement had already counted it.
    int RemainingRoundsBeforeSettlement = -1;
    int CurrentRoundBeforeSettlement = -1;
    int TotalRoundsBeforeSettlement = -1;

    void SavePlayerData();
    void LoadPlayerData();
    void InitLevel(int level, int rounds, int target);
    void NextRound();
    void BeginSettlement();
    void EndSettlement();
    void AddGold(int amount);
    bool IsLevelCleared() const;
    bool IsGameOver() const;
    bool IsGridUnlocked(int gridIndex) const;
    bool UnlockGrid(int gridIndex);
    // The list itself; a new empty list when there is none.
    std::vector<int>& GetUnlockedGrids();
    bool AddRentPaidAndCheckUnlock();
    bool IsAllGridsUnlocked() const;
    void ResetGridsToInitial();
    void CheckAndResetDailyAdCount();
    bool CanWatchAd();
    int GetRemainingAdCount();

protected:
    void OnInit() override { LoadPlayerData(); }

private:
    std::string GetTodayDateString() const;
    void SetNewPlayer();
    void ClearSettlementState();
};
