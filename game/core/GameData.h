/*
 * Holds progress as plain values whose initialisers describe a new game. Fields passes each member
 * with its JSON name to a callback, which is the form JsonFields::Write and JsonFields::Read
 * expect. A new member needs both a declaration and a line in Fields, or it is not carried to the
 * file.
 */
#pragma once
// The saved record of the player's progress ("gameData_v5.json").
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct GameData {
    int luckStar = 0;
    int playerGold = 0;
    int totalRounds = 0;
    int currentRound = 0;
    int remainingRounds = 10;
    int targetGold = 100;
    int currentLevel = 1;
    bool isFirstLoadLevel = true;
    bool isFirstPlayStartAnime = true;
    bool isFirstPlayShopAnime = true;
    bool isFirstPlayHowToPlayAnime = true;
    // An empty optional is written as null and reads back empty, so "no list yet" stays distinct
    // from an empty list.
    std::optional<std::vector<int>> unlockedGrids;
    int rentPaidCount = 0;
    int todayAdWatchCount = 0;
    std::string lastAdWatchDate;
    std::optional<std::vector<int>> shopFoodIds;
    bool soundSwitch = true;
    bool musicSwitch = true;
    bool fastSettlement = false;
    bool isInSettlement = false;
    int goldBeforeSettlement = 0;
    // The days left and the day counters when the settlement began; -1 when unknown (files of
    // older versions).
    int remainingRoundsBeforeSettlement = -1;
    int currentRoundBeforeSettlement = -1;
    int totalRoundsBeforeSettlement = -1;

    // Defaulted, so a new member joins the comparison by itself, unlike in Fields.
    bool operator==(const GameData&) const = default;

    // Self is deduced as const GameData for writing and as GameData for reading, so one list
    // serves both directions.
    template <class Self, class Field>
    static void Fields(Self& s, Field&& f) {
        // The string is the key in the file: after a rename, a value saved under the old key is
        // ignored and the initialiser stays.
        f("luckStar", s.luckStar);
        f("playerGold", s.playerGold);
        f("totalRounds", s.totalRounds);
        f("currentRound", s.currentRound);
        f("remainingRounds", s.remainingRounds);
        f("targetGold", s.targetGold);
        f("currentLevel", s.currentLevel);
        f("isFirstLoadLevel", s.isFirstLoadLevel);
        f("isFirstPlayStartAnime", s.isFirstPlayStartAnime);
        f("isFirstPlayShopAnime", s.isFirstPlayShopAnime);
        f("isFirstPlayHowToPlayAnime", s.isFirstPlayHowToPlayAnime);
        f("unlockedGrids", s.unlockedGrids);
        f("rentPaidCount", s.rentPaidCount);
        f("todayAdWatchCount", s.todayAdWatchCount);
        f("lastAdWatchDate", s.lastAdWatchDate);
        f("shopFoodIds", s.shopFoodIds);
        f("soundSwitch", s.soundSwitch);
        f("musicSwitch", s.musicSwitch);
        f("fastSettlement", s.fastSettlement);
        f("isInSettlement", s.isInSettlement);
        f("goldBeforeSettlement", s.goldBeforeSettlement);
        f("remainingRoundsBeforeSettlement", s.remainingRoundsBeforeSettlement);
        f("currentRoundBeforeSettlement", s.currentRoundBeforeSettlement);
        f("totalRoundsBeforeSettlement", s.totalRoundsBeforeSettlement);
    }
};

// Found by argument-dependent lookup when the library converts a GameData, so the forward
// declarations of json_fwd.hpp are enough here.
void to_json(nlohmann::ordered_json& j, const GameData& r);
void from_json(const nlohmann::ordered_json& j, GameData& r);
