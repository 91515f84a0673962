/*
 * Plays a whole game as a loop of days: the draw is laid out, the player drops foods, the
 * settlement credits gold, the round moves on, and then either an offer follows or the rent is
 * judged. The steps pass state through the food system's maps and the player model, not through
 * return values, so their order matters. The run stays in memory from before the board is looked
 * up until the architecture is shut down.
 */
#include "game/balance/QuickGame.h"

#include <algorithm>
#include <map>

#include "engine/core/GameObject.h"
#include "game/balance/BoardPlayer.h"
#include "game/board/FoodImpactSystem.h"
#include "game/board/FoodItemDrag.h"
#include "game/board/FoodItemSystem.h"
#include "game/board/FoodMergeSystem.h"
#include "game/core/GameArchitecture.h"
#include "game/core/JsonSaveManager.h"
#include "game/core/PlayerModel.h"

namespace {

// Good for one run: the result and the end flag are set up once and not reset.
class Game {
  public:
    // The view's items and player are dereferenced here, so both must be set. The options are kept
    // by reference and must outlive the run.
    Game(BoardPlayer& player, const QuickGameOptions& options, const BoardView& board)
        : player_(player), options_(options), board_(board), items_(*board.items), model_(*board.player) {}

    // Runs at the end of the block in QuickGame::Play, so the pieces are gone before the
    // architecture is shut down.
    ~Game() {
        for (auto& piece : pieces_)
            if (piece) GameObject::DestroyImmediate(piece->gameObject());
    }

    QuickGameResult Play() {
        // Covers a game that ends in its first level, since NextLevel sets this only for later
        // ones.
        result_.levelReached = model_.CurrentLevel.Value();
        while (!over_) {
            StartDay();
            Serve();
            Settle();
            items_.ClearCurrentRound();
            items_.GoToNextRound();
            ++result_.days;
            // Printed after the round has moved on, hence the minus one, and before any rent is
            // taken, so the total is what the settlement left.
            Trace("day %d: earned %d gold, total %d gold, %zu foods owned\n", model_.TotalRounds.Value() - 1,
                  model_.PlayerGold.Value() - dayStartGold_, model_.PlayerGold.Value(),
                  items_.InstanceDic.InstanceDict.size());
            CheckGameEndOrContinue();
        }
        result_.foodsOwned = static_cast<int>(items_.InstanceDic.InstanceDict.size());
        return result_;
    }

  private:
    // Arguments go straight to fprintf, so their types must match the format, as %zu does for a
    // size.
    template <class... A>
    void Trace(const char* format, A... a) {
        if (options_.trace) std::fprintf(options_.trace, format, a...);
    }

    // The draw of the day and its pieces on their plates (the start show without the show).
    void StartDay() {
        // Pieces are reused from day to day: the list grows only when a day needs more than any
        // before it. A food without an instance gets no piece and uses none up.
        items_.RandomSelectFood();
        items_.FoodItemDrags.clear();
        size_t k = 0;
        for (auto& [plate, id] : items_.CurrentRoundFood) {
            const FoodInstance* inst = items_.GetFoodInstance(id);
            if (!inst) continue;
            if (k == pieces_.size()) pieces_.push_back(GameObject::Create("foodItem")->AddComponent<FoodItemDrag>());
            FoodItemDrag* piece = pieces_[k++].get();
            piece->InitFromInstance(items_.GetGridPos(plate), inst, plate);
            items_.FoodItemDrags[plate] = piece;
        }
    }

    void Serve() {
        // A drop that changes nothing still counts towards the limit, so a player that repeats a
        // useless move cannot hold up the day.
        for (int m = 0; m < player_.MaxMovesPerDay(); ++m) {
            std::optional<BoardMove> move = player_.NextMove(board_);
            if (!move) break;
            Drop(move->from, move->to);
        }
        player_.DayEnds(board_);
        // Taken after serving, so the day's earnings in the trace are those of the settlement
        // alone.
        dayStartGold_ = model_.PlayerGold.Value();
    }

    // What the release of a dragged food over a plate does.
    void Drop(int from, int to) {
        // A food dropped on its own plate finds itself as the target and nothing happens; the same
        // goes for an empty plate that is still locked.
        auto& pieces = items_.FoodItemDrags;
        auto pa = pieces.find(from);
        if (pa == pieces.end() || !pa->second) return;
        FoodItemDrag* moved = pa->second.get();
        auto pt = pieces.find(to);
        FoodItemDrag* target = pt != pieces.end() ? pt->second.get() : nullptr;
        if (target && target != moved) {
            if (board_.merges->GetMergeType(moved, target) > 0) {
                // The merged food appears on the target's piece, which keeps its place. Without a
                // new instance the target is not refilled.
                int newId = moved->MergeData(target);
                if (const FoodInstance* merged = newId > 0 ? items_.GetFoodInstance(newId) : nullptr)
                    target->InitFromInstance(target->originalPosition, merged, to);
            } else {
                std::swap(moved->originalPosition, target->originalPosition);
                moved->SyncSwapData(from, to, target);
            }
        } else if (!target && model_.IsGridUnlocked(to)) {
            moved->originalPosition = items_.GetGridPos(to);
            moved->SyncMoveData(from, to);
        }
    }

    // The settlement's steps in their order; the gold labels are kept as plain amounts.
    void Settle() {
        model_.BeginSettlement();
        // Amounts are fixed before timers and rolls change any food, then added to. A label of 5
        // with a delayed output of 3 and a roll of 2 credits 10 in one go.
        std::map<int, int> labels;
        for (auto& [plate, id] : items_.CurrentRoundFood) {
            auto piece = items_.FoodItemDrags.find(plate);
            if (items_.GetFoodInstance(id) && piece != items_.FoodItemDrags.end() && piece->second)
                labels[plate] = board_.impacts->CalculateFinalGold(plate);
        }
        items_.CountDownTimers();
        for (int plate : items_.TakeDelayedOutputs()) {
            const FoodInstance* inst = items_.GetFoodInstance(items_.CurrentRoundFood[plate]);
            auto label = labels.find(plate);
            if (label != labels.end() && inst) label->second += inst->delayOut;
        }
        // A roll whose plate has no piece is passed over whole: no gold, no evolution, no removal.
        for (const FoodItemSystem::SelfDestroyRoll& roll : items_.RollSelfDestroy()) {
            auto piece = items_.FoodItemDrags.find(roll.plate);
            if (piece == items_.FoodItemDrags.end() || !piece->second) continue;
            auto label = labels.find(roll.plate);
            if (roll.gold > 0 && label != labels.end()) label->second += roll.gold;
            if (!roll.evolution.empty() && roll.evolution != "0") {
                if (items_.EvolveDestroyed(roll.instanceId, roll.evolution))
                    piece->second->InitFromInstance(piece->second->originalPosition,
                                                    items_.GetFoodInstance(roll.instanceId), roll.plate);
            } else {
                // The label is left alone, so a food that is destroyed still pays what it made
                // this day.
                items_.RemoveDestroyed(roll.plate, roll.instanceId);
            }
        }
        items_.RollSelfMade();
        // The labels fly to the counter in plate order; one of nothing credits nothing.
        for (auto& [plate, gold] : labels)
            if (gold > 0) model_.AddGold(gold);
    }

    void CheckGameEndOrContinue() {
        // Gold is read once, before the rent. With 120 gold and a rent of 100 the level is paid
        // and 20 carries over; with 80 it is missed, and the run stops or goes on with 0.
        int level = model_.CurrentLevel.Value(), gold = model_.PlayerGold.Value(), rent = model_.TargetGold.Value();
        if (model_.RemainingRounds.Value() > 0) {
            model_.EndSettlement();
            Offer(false);
            return;
        }
        // Recorded before the rent is taken, so the entry shows the gold the level was judged by.
        result_.levels.push_back({level, model_.CurrentRound.Value(), rent, gold, gold >= rent});
        std::string ends = "level " + std::to_string(level) + " ends: " + std::to_string(gold) +
                           " gold for a rent of " + std::to_string(rent);
        if (gold >= rent) {
            Trace("%s; paying the rent\n", ends.c_str());
            model_.PlayerGold.SetValue(gold - rent);
            model_.EndSettlement();
            if (level >= PlayerModel::WIN_TOTAL_DAYS || level >= options_.lastLevel) {
                // A run that went on after a missed rent can still finish the last level, but does
                // not count as won.
                result_.won = result_.failedLevel == 0 && level >= PlayerModel::WIN_TOTAL_DAYS;
                over_ = true;
                return;
            }
        } else {
            // Only the first miss is kept; later ones show in the list of levels.
            if (result_.failedLevel == 0) result_.failedLevel = level;
            if (!options_.goOnAfterMissedRent || level >= options_.lastLevel) {
                over_ = true;
                return;
            }
            Trace("%s; watching the advert to go on\n", ends.c_str());
            ++result_.adverts;
            model_.EndSettlement();
            model_.PlayerGold.SetValue(0);
        }
        NextLevel(level + 1);
    }

    void NextLevel(int level) {
        auto [days, target] = items_.GetLevelConfigFromCSV(level);
        model_.CurrentLevel.SetValue(level);
        // The new level is set up before the offer, so the player already chooses with its days
        // and rent in the model.
        model_.InitLevel(level, days, target);
        result_.levelReached = level;
        Trace("level %d begins: %d days, a rent of %d, %d gold\n", level, days, target, model_.PlayerGold.Value());
        Offer(true);
    }

    // The food selection between two days; at a new level it also unlocks the next plate.
    void Offer(bool shouldUnlockGrid) {
        std::vector<SelectableFoodData> foods = items_.GetSelectableFoodItems(3);
        // With nothing to offer the player is not asked, but the plate below can still unlock. An
        // index out of range skips the offer just as -1 does.
        if (!foods.empty()) {
            int pick = player_.ChooseOffer(board_, foods);
            if (pick >= 0 && pick < static_cast<int>(foods.size())) items_.AddFoodToBag(foods[pick].templateId);
        }
        // The flag is tested first, so the rent count moves only at a new level, whether reached
        // by paying or by the advert. At most one plate opens, the locked one with the lowest
        // index.
        if (shouldUnlockGrid && model_.AddRentPaidAndCheckUnlock() && !model_.IsAllGridsUnlocked())
            for (int plate = 0; plate < FoodItemSystem::gridCnt; ++plate)
                if (!model_.IsGridUnlocked(plate)) {
                    model_.UnlockGrid(plate);
                    break;
                }
    }

    BoardPlayer& player_;
    const QuickGameOptions& options_;
    BoardView board_;
    FoodItemSystem& items_;
    PlayerModel& model_;
    // Holds the pieces between days; a day with fewer foods leaves the later ones unused.
    std::vector<Ref<FoodItemDrag>> pieces_;
    QuickGameResult result_;
    int dayStartGold_ = 0;
    bool over_ = false;
};

}  // namespace

QuickGameResult QuickGame::Play(BoardPlayer& player, const QuickGameOptions& options) {
    JsonSaveManager::SetInMemory(true);
    QuickGameResult result;
    // Without a board the result keeps its defaults: no days, no levels, not won.
    if (std::optional<BoardView> board = BoardView::Current()) {
        Game game(player, options, *board);
        result = game.Play();
    }
    GameArch()->Deinit();
    JsonSaveManager::SetInMemory(false);
    return result;
}
