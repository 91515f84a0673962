#pragma once
// A whole game played headless and fast by a board player: the game's own systems (the daily
// draw, the gold and merge rules, the timed effects, the offers, the level table and the player
// model) driven day by day in the order the real game runs them, without the show, the panels or
// the waits. Gold is what the gold labels would carry; the level ends do what the settlement
// panels do. The day lines of a trace are those of --autoplay, so the two can be compared.
//
// Needs an engine, the tables loaded (CSVDataManager) and no running architecture; it plays a
// new game in memory: no save is read or written. Draws from the game's random source: seed it first.
#include <cstdio>
#include <string>
#include <vector>

class BoardPlayer;

struct QuickGameLevel {
    int level = 0;
    int days = 0;
    int rent = 0;
    int gold = 0;  // the gold when the level's last day was settled
    bool paid = false;
};

struct QuickGameResult {
    bool won = false;         // the rent of the last level was paid, and every one before it
    int failedLevel = 0;      // the first level whose rent was missed, 0 if none
    int levelReached = 0;     // the last level played
    int days = 0;             // days played
    int foodsOwned = 0;       // at the end
    int adverts = 0;          // adverts watched (to go on after a missed rent)
    std::vector<QuickGameLevel> levels;  // the levels in the order played
};

struct QuickGameOptions {
    // After a missed rent: watch the advert and go on (as --autoplay does), or stop there.
    bool goOnAfterMissedRent = false;
    int lastLevel = 17;
    std::FILE* trace = nullptr;  // the --autoplay lines, when set
};

namespace QuickGame {

QuickGameResult Play(BoardPlayer& player, const QuickGameOptions& options = {});

}  // namespace QuickGame
