/*
 * Plays the food board automatically, with three styles of player created by name through
 * BoardPlayer::Make. A player reads the live game through a BoardView, and NextMove and
 * ChooseOffer return a choice without carrying it out. To price a drop, BoardTrials changes the
 * real board, reads the gold from the impact system and undoes the change, so nothing else may use
 * the board meanwhile. The planner also keeps the board seen by DayEnds and lays it out again to
 * value offers, so DayEnds has to run before ChooseOffer.
 */
#include "game/balance/BoardPlayer.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/core/GameObject.h"
#include "game/board/FoodImpactSystem.h"
#include "game/board/FoodItemDrag.h"
#include "game/board/FoodItemSystem.h"
#include "game/board/FoodMergeSystem.h"
#include "game/core/GameArchitecture.h"
#include "game/core/PlayerModel.h"

std::optional<BoardView> BoardView::Current() {
    IArchitecture* arch = GameArch();
    if (!arch) return std::nullopt;
    BoardView view{arch->GetSystem<FoodItemSystem>(), arch->GetSystem<FoodImpactSystem>(),
                   arch->GetSystem<FoodMergeSystem>(), arch->GetModel<PlayerModel>()};
    // The trials and players dereference these four pointers without checking, so a view with a
    // gap is not handed out.
    if (!view.items || !view.impacts || !view.merges || !view.player) return std::nullopt;
    return view;
}

namespace BoardTrials {

namespace {

int GoldOf(const BoardView& board, const std::set<int>& plates) {
    int sum = 0;
    for (int plate : plates) sum += board.impacts->CalculateFinalGold(plate);
    return sum;
}

// The plates whose gold a drop between a and b can change.
std::set<int> Touched(const BoardView& board, int a, int b) {
    std::set<int> plates{a, b};
    for (int n : board.impacts->GetSlotAroundId(a)) plates.insert(n);
    for (int n : board.impacts->GetSlotAroundId(b)) plates.insert(n);
    return plates;
}

// The fields of a piece the gold rule reads.
struct GoldFields {
    std::string itemName;
    int baseOut = 0;
    bool isOtherFoodEffect = false;
    int AddEffect = 0, MultiplyEffect = 0, MaxEffectCount = 0;

    static GoldFields Of(const FoodItemDrag& d) {
        // Values are matched by position, as in DropGain's merge branch. Swapping two of the int
        // fields would still compile, so keep the order of the members above.
        return {d.itemName, d.baseOut, d.isOtherFoodEffect, d.AddEffect, d.MultiplyEffect, d.MaxEffectCount};
    }
    void Into(FoodItemDrag& d) const {
        d.itemName = itemName;
        d.baseOut = baseOut;
        d.isOtherFoodEffect = isOtherFoodEffect;
        d.AddEffect = AddEffect;
        d.MultiplyEffect = MultiplyEffect;
        d.MaxEffectCount = MaxEffectCount;
    }
};

}  // namespace

int DayGold(const BoardView& board) {
    int sum = 0;
    for (auto& [plate, piece] : board.items->FoodItemDrags)
        if (piece) sum += board.impacts->CalculateFinalGold(plate);
    return sum;
}

// Tries the drop on the live maps and returns the change in gold over the touched plates: 40
// before and 52 after give 12. A positive merge type makes it a merge, otherwise it is a move or a
// swap. The result is also 0 when there is no piece to drop.
int DropGain(const BoardView& board, int from, int to) {
    auto& pieces = board.items->FoodItemDrags;
    auto pa = pieces.find(from);
    if (from == to || pa == pieces.end() || !pa->second) return 0;
    Ref<FoodItemDrag> moved = pa->second;
    auto pt = pieces.find(to);
    Ref<FoodItemDrag> other = pt != pieces.end() ? pt->second : Ref<FoodItemDrag>{};
    std::set<int> plates = Touched(board, from, to);
    int before = GoldOf(board, plates);
    int after = before;
    int type = other ? board.merges->GetMergeType(moved.get(), other.get()) : 0;
    if (type > 0) {
        FoodItemDrag& target = *other;
        GoldFields kept = GoldFields::Of(target);
        if (type == 1) {
            // Merge type 1 doubles the target's output, so 6 becomes 12. Above 536,870,912 it
            // stays as it is, which keeps the result within int.
            target.baseOut = kept.baseOut > (1 << 29) ? kept.baseOut : kept.baseOut * 2;
        } else {
            std::optional<std::string> result = board.merges->GetMergeResult(moved->itemName, target.itemName);
            const FoodItem* t = result ? board.items->GetFoodTemplate(board.items->GetTemplateIdByName(*result))
                                       : nullptr;
            // Nothing on the board has changed yet, so leaving here needs no restore.
            if (!t) return 0;
            GoldFields{t->itemName, t->baseOut, t->isOtherFoodEffect, t->AddEffect, t->MultiplyEffect,
                       t->MaxEffectCount}
                .Into(target);
        }
        pieces.erase(from);
        after = GoldOf(board, plates);
        pieces[from] = moved;
        kept.Into(target);
        return after - before;
    }
    pieces[to] = moved;
    if (other)
        pieces[from] = other;
    else
        pieces.erase(from);
    after = GoldOf(board, plates);
    pieces[from] = moved;
    if (other)
        pieces[to] = other;
    else
        pieces.erase(to);
    return after - before;
}

std::vector<int> UnlockedPlates(const BoardView& board) {
    return board.player->GetUnlockedGrids();
}

// Returns a copy of the plate numbers, so callers can loop over it while DropGain erases and
// reinserts map entries.
std::vector<int> OccupiedPlates(const BoardView& board) {
    std::vector<int> plates;
    for (auto& [plate, piece] : board.items->FoodItemDrags)
        if (piece) plates.push_back(plate);
    return plates;
}

}  // namespace BoardTrials

namespace {

// A food's delayed output per day on the board, on average.
double TimedGoldPerDay(int delayOut, int delayTimer) {
    // An output of 30 with a timer of 3 averages 10 a day; a timer of 0 or less counts as 1, which
    // avoids dividing by zero.
    if (delayOut < 1) return 0;
    return static_cast<double>(delayOut) / std::max(1, delayTimer);
}

// Merges when it can, otherwise makes the move or swap that raises the day's gold most; takes
// the offered food with the highest outputs.
class GreedyPlayer : public BoardPlayer {
  public:
    const char* Name() const override { return "greedy"; }
    int MaxMovesPerDay() const override { return 8; }

    // The first mergeable pair in plate order wins at once, whatever it does to the gold. Without
    // one, only a drop with a gain above zero is taken, the earliest among equals, so an empty
    // result means no drop helps.
    std::optional<BoardMove> NextMove(const BoardView& board) override {
        auto& pieces = board.items->FoodItemDrags;
        for (auto& [a, pa] : pieces)
            for (auto& [b, pb] : pieces)
                if (a != b && pa && pb && board.merges->GetMergeType(pa.get(), pb.get()) > 0)
                    return BoardMove{a, b, true};
        std::optional<BoardMove> best;
        int bestGain = 0;
        std::vector<int> plates = BoardTrials::UnlockedPlates(board);
        for (int a : BoardTrials::OccupiedPlates(board))
            for (int t : plates) {
                if (t == a) continue;
                int gain = BoardTrials::DropGain(board, a, t);
                if (gain > bestGain) bestGain = gain, best = BoardMove{a, t, false};
            }
        return best;
    }

    int ChooseOffer(const BoardView& board, const std::vector<SelectableFoodData>& offers) override {
        int best = 0, bestValue = -1;
        for (size_t i = 0; i < offers.size() && i < 3; ++i) {
            const FoodItem* t = board.items->GetFoodTemplate(offers[i].templateId);
            // With baseOut 5, delayOut 2, AddEffect 3 and MultiplyEffect 2 the value is 5 + 2 + 6
            // + 10 = 23. An unknown template scores 0, which still beats the starting -1.
            int value = t ? t->baseOut + t->delayOut + t->AddEffect * 2 + t->MultiplyEffect * t->baseOut : 0;
            if (value > bestValue) best = static_cast<int>(i), bestValue = value;
        }
        return offers.empty() ? -1 : best;
    }
};

// A person who has not worked out the game yet: drops a few foods anywhere and takes any offer.
class CasualPlayer : public BoardPlayer {
  public:
    explicit CasualPlayer(uint64_t seed) : random_(seed ^ 0xCA5A1ull) {}
    const char* Name() const override { return "casual"; }
    int MaxMovesPerDay() const override { return 3; }

    std::optional<BoardMove> NextMove(const BoardView& board) override {
        if (Pick(2) == 0) return std::nullopt;
        std::vector<int> from = BoardTrials::OccupiedPlates(board);
        std::vector<int> plates = BoardTrials::UnlockedPlates(board);
        // Two plates are needed because the loop below redraws until the target differs from a;
        // with a as the only plate it would never end.
        if (from.empty() || plates.size() < 2) return std::nullopt;
        int a = from[Pick(from.size())];
        int t = a;
        while (t == a) t = plates[Pick(plates.size())];
        return BoardMove{a, t, false};
    }

    int ChooseOffer(const BoardView&, const std::vector<SelectableFoodData>& offers) override {
        return offers.empty() ? -1 : static_cast<int>(Pick(std::min<size_t>(offers.size(), 3)));
    }

  private:
    // n must be at least 1: the bounds are inclusive and unsigned, so 0 would wrap to the largest
    // size_t. The callers check for empty lists first.
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    std::mt19937_64 random_;
};

// A thoughtful person: looks one day ahead. Of every drop it tries the one that raises the coming
// settlement most (a merge also frees a plate for another food when the bag holds more foods than
// there are plates); of an offer it takes the food that raises the next day's gold most on the
// board it has just played, or none when every one would lower it.
class PlannerPlayer : public BoardPlayer {
  public:
    ~PlannerPlayer() override {
        for (auto& piece : scratch_)
            if (piece) GameObject::DestroyImmediate(piece->gameObject());
    }
    const char* Name() const override { return "planner"; }
    int MaxMovesPerDay() const override { return 16; }

    std::optional<BoardMove> NextMove(const BoardView& board) override {
        std::vector<int> occupied = BoardTrials::OccupiedPlates(board);
        std::vector<int> plates = BoardTrials::UnlockedPlates(board);
        int owned = static_cast<int>(board.items->InstanceDic.InstanceDict.size());
        int freedPlate = 0;
        // A freed plate is worth something only when spare foods wait for it. It is priced at the
        // average gold of an occupied plate, rounded down: 90 gold on 6 plates gives 15.
        if (owned > static_cast<int>(plates.size()) && !occupied.empty())
            freedPlate = BoardTrials::DayGold(board) / static_cast<int>(occupied.size());
        std::optional<BoardMove> best;
        int bestGain = 0;
        auto& pieces = board.items->FoodItemDrags;
        for (int a : occupied)
            for (int t : plates) {
                if (t == a) continue;
                // Looked up afresh for each pair because DropGain erases and reinserts entries;
                // find also avoids creating an entry for an empty plate.
                auto pt = pieces.find(t);
                bool merge = pt != pieces.end() && pt->second &&
                             board.merges->GetMergeType(pieces[a].get(), pt->second.get()) > 0;
                // The extra 1 lets a merge that changes no gold beat doing nothing. With
                // freedPlate 15, a merge that loses 10 scores -10 + 16 = 6.
                int gain = BoardTrials::DropGain(board, a, t) + (merge ? freedPlate + 1 : 0);
                if (gain > bestGain) bestGain = gain, best = BoardMove{a, t, merge};
            }
        return best;
    }

    // Each of the first three offers is valued as draw chance times daily gain. With 4 plates and
    // 7 foods owned the chance is 4 / 8 = 0.5, so a board gain of 10 plus 10 timed gold is worth
    // 10. Only a value above zero is accepted, hence -1 for none.
    int ChooseOffer(const BoardView& board, const std::vector<SelectableFoodData>& offers) override {
        int plates = static_cast<int>(board.player->GetUnlockedGrids().size());
        int owned = static_cast<int>(board.items->InstanceDic.InstanceDict.size());
        // The chance that the new food is drawn on a given day.
        double drawn = std::min(1.0, static_cast<double>(plates) / (owned + 1));
        int base = GoldOfLastBoard(board, -1, nullptr);
        int best = -1;
        double bestValue = 0;
        for (size_t i = 0; i < offers.size() && i < 3; ++i) {
            const FoodItem* t = board.items->GetFoodTemplate(offers[i].templateId);
            if (!t) continue;
            FoodInstance food(*t, 0);
            double gain = 0;
            if (static_cast<int>(lastBoard_.size()) < plates) {
                // A free plate: the new food stands on the best of them.
                int bestGold = base;
                // The search starts from base, so a food that would lower the gold on every free
                // plate counts as 0 and not as a loss.
                for (int plate : board.player->GetUnlockedGrids())
                    if (!lastBoard_.count(plate)) bestGold = std::max(bestGold, GoldOfLastBoard(board, plate, &food));
                gain = bestGold - base;
            } else if (!lastBoard_.empty()) {
                // A full board: the new food sits in for one of those drawn, any of them.
                double sum = 0;
                // With base 100 and totals of 110, 90 and 130 after each replacement, the gains
                // 10, -10 and 30 average 10.
                for (auto& [plate, f] : lastBoard_) sum += GoldOfLastBoard(board, plate, &food) - base;
                gain = sum / static_cast<double>(lastBoard_.size());
            }
            double value = drawn * (gain + TimedGoldPerDay(t->delayOut, t->delayTimer));
            if (value > bestValue) bestValue = value, best = static_cast<int>(i);
        }
        return best;
    }

    // Foods are copied by value, so the memory still holds after the day's maps change; ids
    // without an instance are left out.
    void DayEnds(const BoardView& board) override {
        lastBoard_.clear();
        for (auto& [plate, id] : board.items->CurrentRoundFood)
            if (const FoodInstance* inst = board.items->GetFoodInstance(id)) lastBoard_[plate] = *inst;
    }

  private:
    // The gold of the last board played, with `food` standing on `plate` when given; the board
    // is laid out on pieces of our own in the day's maps, which are put back afterwards.
    int GoldOfLastBoard(const BoardView& board, int plate, const FoodInstance* food) {
        std::map<int, FoodInstance> laid = lastBoard_;
        if (food) laid[plate] = *food;
        FoodItemSystem& items = *board.items;
        std::map<int, Ref<FoodItemDrag>> pieces;
        std::map<int, int> foods;
        // The locals are empty, so swapping parks the day's maps here and leaves the live ones
        // empty for the trial layout.
        pieces.swap(items.FoodItemDrags);
        foods.swap(items.CurrentRoundFood);
        size_t k = 0;
        for (auto& [p, f] : laid) {
            if (k == scratch_.size() || !scratch_[k]) {
                FoodItemDrag* piece = GameObject::Create("planner trial")->AddComponent<FoodItemDrag>();
                if (k == scratch_.size())
                    scratch_.push_back(piece);
                else
                    scratch_[k] = piece;
            }
            FoodItemDrag* piece = scratch_[k++].get();
            piece->InitFromInstance(items.GetGridPos(p), f, p);
            items.FoodItemDrags[p] = piece;
            items.CurrentRoundFood[p] = f.instanceId;
        }
        int gold = BoardTrials::DayGold(board);
        // Swapping back must come after the gold is read. The trial entries end up in the locals
        // and vanish with them, while scratch_ keeps the pieces for the next call.
        pieces.swap(items.FoodItemDrags);
        foods.swap(items.CurrentRoundFood);
        return gold;
    }

    std::map<int, FoodInstance> lastBoard_;  // plate -> the food that stood there at the last settlement
    std::vector<Ref<FoodItemDrag>> scratch_;
};

}  // namespace

// An unknown name gives null, which the caller has to handle; only the casual player uses the
// seed.
std::unique_ptr<BoardPlayer> BoardPlayer::Make(const std::string& name, uint64_t seed) {
    if (name == "greedy") return std::make_unique<GreedyPlayer>();
    if (name == "casual") return std::make_unique<CasualPlayer>(seed);
    if (name == "planner") return std::make_unique<PlannerPlayer>();
    return nullptr;
}

// Keep in step with Make: a name listed here but not handled there yields null.
const std::vector<std::string>& BoardPlayer::Names() {
    static const std::vector<std::string> names{"greedy", "casual", "planner"};
    return names;
}
