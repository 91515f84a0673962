#pragma once
// Players that make a person's choices on the board: which food to drop where while serving and
// which food to take from an offer. They read the day's maps of the food item system and judge
// with the game's own gold and merge rules, so the same player plays the real game (through its
// input events, --autoplay) and the headless quick game of the balance report.
//
// A player draws from its own random source, never from the game's, so that a seed gives the
// same game whoever draws what.
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/board/FoodInstance.h"
#include "game/board/SelectableFoodData.h"

class FoodItemSystem;
class FoodImpactSystem;
class FoodMergeSystem;
class FoodItemDrag;
class PlayerModel;

// The systems a player looks at; all taken from the running architecture.
struct BoardView {
    FoodItemSystem* items = nullptr;
    FoodImpactSystem* impacts = nullptr;
    FoodMergeSystem* merges = nullptr;
    PlayerModel* player = nullptr;
    static std::optional<BoardView> Current();
};

// One drop: the food on plate `from` is dropped on plate `to` (a merge, a swap or a move, as the
// board decides).
struct BoardMove {
    int from = -1, to = -1;
    bool merge = false;
    bool operator==(const BoardMove&) const = default;
};

class BoardPlayer {
  public:
    virtual ~BoardPlayer() = default;
    virtual const char* Name() const = 0;
    // Drops a day allows at most.
    virtual int MaxMovesPerDay() const = 0;
    // The next drop of the day, or none to start the settlement.
    virtual std::optional<BoardMove> NextMove(const BoardView& board) = 0;
    // The board as it stands when the start button is pressed.
    virtual void DayEnds(const BoardView&) {}
    // The offered food to take (an index into offers), or -1 to skip the offer.
    virtual int ChooseOffer(const BoardView& board, const std::vector<SelectableFoodData>& offers) = 0;

    // "greedy", "casual" or "planner"; null for any other name.
    static std::unique_ptr<BoardPlayer> Make(const std::string& name, uint64_t seed);
    static const std::vector<std::string>& Names();
};

// Judging drops on the real maps: each trial changes the pieces map that the gold rule reads
// and puts it back before returning.
namespace BoardTrials {

// The day's gold of the plates that hold a piece (labels stand for exactly these).
int DayGold(const BoardView& board);
// How much the day's gold changes when the food on `from` is dropped on `to`: a swap or a move;
// for a merge, the merged food stands on `to` with the merge's outputs.
int DropGain(const BoardView& board, int from, int to);
// The unlocked plates, and the plates that hold a piece, in the order the maps keep them.
std::vector<int> UnlockedPlates(const BoardView& board);
std::vector<int> OccupiedPlates(const BoardView& board);

}  // namespace BoardTrials
