/*
 * Compares what stands on screen with the day's maps, the owned foods and their save, and returns
 * one line of text for each mismatch; an empty list means none was found. The scene is searched on
 * its own rather than through the maps, so a piece that the maps have lost still shows up. The
 * checks report and do not repair, and each suits its own moment: a board in play, the owned foods
 * against their save, and a board that should be empty.
 */
#include "game/board/BoardAudit.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/board/FoodInstanceDic.h"
#include "game/board/FoodItemDrag.h"
#include "game/board/FoodItemSystem.h"
#include "game/board/NpcStateAnime.h"
#include "game/board/RewardGold.h"
#include "game/core/FileName.h"
#include "game/core/JsonSaveManager.h"
#include "game/core/UIModel.h"
#include "ui/panels/MainViewPanel.h"

namespace {

// Gives an empty list when no engine runs. The pointers are plain and own nothing, so use them at
// once and do not keep them.
template <class T>
std::vector<T*> OnScreen() {
    std::vector<T*> out;
    if (Engine* engine = Engine::Current())
        engine->ForEachRoot([&](GameObject* root) {
            std::vector<T*> found;
            root->GetComponentsInChildren<T>(found);
            for (T* t : found)
                if (t->isActiveAndEnabled()) out.push_back(t);
        });
    return out;
}

// Pieces that still belong to the day (not leaving for the pool).
std::vector<FoodItemDrag*> LivePieces() {
    std::vector<FoodItemDrag*> out;
    for (FoodItemDrag* p : OnScreen<FoodItemDrag>())
        if (!p->leaving) out.push_back(p);
    return out;
}

std::string Describe(const FoodItemDrag& p) {
    return fmt::format("'{0}' (instance {1}, plate {2})", p.itemName, p.instanceId, p.currentGridIndex);
}

// Each axis is compared on its own, with room for float rounding: 0.005 apart passes, 0.02 does
// not.
bool Near(Vector2 a, Vector2 b) {
    return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f;
}

// The owned foods as saved (this frame's save, else the file), parsed again only when the text
// has changed.
std::optional<FoodInstanceDic> SavedFoods() {
    static std::string cachedText;
    static std::optional<FoodInstanceDic> cached;
    std::optional<std::string> text = JsonSaveManager::SavedText(FileName::FoodInstanceData);
    if (!text) return std::nullopt;
    if (cached && *text == cachedText) return cached;
    // Dropped before parsing, so a text that fails to parse cannot leave an older result behind.
    // The text is remembered only after a success, so a broken save is parsed anew at each call.
    cached.reset();
    try {
        FoodInstanceDic dic;
        nlohmann::ordered_json::parse(*text).get_to(dic);
        cached = std::move(dic);
        cachedText = std::move(*text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return cached;
}

// Without a state machine the board counts as not settling, which keeps the stricter checks on.
bool InSettlement(FoodItemSystem& items) {
    return items.fsmManager && items.fsmManager->CurrentNodeName() == "GameSettlementState";
}

}  // namespace

namespace BoardAudit {

// Works in both directions: first from the pieces on screen to the maps, then from the maps to
// pieces, foods and labels. During a settlement the gaps that its clean-up leaves are let through.
std::vector<std::string> CheckBoard(FoodItemSystem& items) {
    std::vector<std::string> breaches;
    auto breach = [&](std::string line) { breaches.push_back(std::move(line)); };
    // At the end of a settlement the pieces go back to the pool before the maps are cleared.
    bool settling = InSettlement(items);

    // Grouped by the plate each piece claims, so two pieces claiming the same one meet here.
    std::map<int, std::vector<FoodItemDrag*>> byPlate;
    for (FoodItemDrag* p : LivePieces()) byPlate[p->currentGridIndex].push_back(p);
    for (auto& [plate, pieces] : byPlate) {
        if (pieces.size() > 1) {
            std::string who;
            for (FoodItemDrag* p : pieces) who += " " + Describe(*p);
            breach(fmt::format("plate {0} holds {1} foods:{2}", plate, pieces.size(), who));
        }
        for (FoodItemDrag* p : pieces) {
            // Compares the very object, not just the plate. If two pieces claim plate 4 and the
            // maps hold one of them, the other is reported here besides the line about two foods.
            auto held = items.FoodItemDrags.find(plate);
            if (held == items.FoodItemDrags.end() || held->second.get() != p)
                breach("a piece on the board that the day's maps do not hold: " + Describe(*p));
        }
    }

    std::set<int> ids;
    for (auto& [plate, ref] : items.FoodItemDrags) {
        FoodItemDrag* p = ref.get();
        // The entry can outlive its piece, so the reference is tested before anything is read from
        // it.
        if (!p) {
            breach(fmt::format("plate {0}: the maps hold a piece that is gone", plate));
            continue;
        }
        if (!p->isActiveAndEnabled() || p->leaving) {
            if (!settling) breach(fmt::format("plate {0}: the maps hold a piece that has left the board", plate));
            // A piece that has left is not checked further, as its plate and position no longer
            // describe the board.
            continue;
        }
        if (p->currentGridIndex != plate)
            breach(fmt::format("plate {0}: its piece says it stands on plate {1}", plate, p->currentGridIndex));
        if (!Near(p->originalPosition, items.GetGridPos(plate)))
            breach(fmt::format("plate {0}: its piece's home is ({1}, {2}), not the plate's position", plate,
                               p->originalPosition.x, p->originalPosition.y));
        auto food = items.CurrentRoundFood.find(plate);
        // During a merge the maps already name the new food while the piece still carries the old
        // one. A piece of instance 7 with 12 pending is therefore compared as 12.
        int shown = p->merging && p->pendingInstanceId > 0 ? p->pendingInstanceId : p->instanceId;
        if (food == items.CurrentRoundFood.end())
            breach(fmt::format("plate {0}: a piece {1} but no food in the day's maps", plate, Describe(*p)));
        else if (food->second != shown)
            breach(fmt::format("plate {0}: the maps name instance {1}, its piece shows {2}", plate, food->second,
                               Describe(*p)));
    }
    // After the draw the foods are known before any piece stands. Five foods and no pieces raise
    // nothing here; five foods and four pieces report the one missing.
    bool placed = !items.FoodItemDrags.empty() || items.CurrentRoundFood.empty();
    for (auto& [plate, id] : items.CurrentRoundFood) {
        // The insert fails when the id was already seen on an earlier plate, which is how a
        // duplicate is found.
        if (!ids.insert(id).second) breach(fmt::format("instance {0} stands on two plates", id));
        if (!items.GetFoodInstance(id)) breach(fmt::format("plate {0}: instance {1} is not owned", plate, id));
        if (placed && !items.FoodItemDrags.count(plate) && !settling)
            breach(fmt::format("plate {0}: food {1} in the maps without a piece", plate, id));
    }
    for (auto& [plate, ref] : items.RewardGoldDict) {
        RewardGold* label = ref.get();
        if (!label) {
            breach(fmt::format("plate {0}: its gold label is gone", plate));
            continue;
        }
        if (label->gridIndex != plate)
            breach(fmt::format("plate {0}: its gold label says plate {1}", plate, label->gridIndex));
        // A food that breaks down in the settlement leaves its label to be collected.
        if (!items.CurrentRoundFood.count(plate) && !settling)
            breach(fmt::format("plate {0}: a gold label ({1}) without a food", plate, label->currentGold));
    }
    return breaches;
}

// First compares memory with the save, then each piece with the instance it shows. A missing save
// and one that does not parse give the same line.
std::vector<std::string> CheckOwnedFoods(FoodItemSystem& items) {
    std::vector<std::string> breaches;
    auto breach = [&](std::string line) { breaches.push_back(std::move(line)); };
    std::optional<FoodInstanceDic> saved = SavedFoods();
    const auto& owned = items.InstanceDic.InstanceDict;
    if (!saved) {
        breach(std::string("the owned foods' save file cannot be read: ") + FileName::FoodInstanceData);
    } else if (!(saved->InstanceDict == owned)) {
        // Reached only when the two sets differ. This pass finds foods that are unsaved or saved
        // with other values; the next finds those that exist only in the save.
        for (auto& [id, inst] : owned) {
            auto s = saved->InstanceDict.find(id);
            if (s == saved->InstanceDict.end())
                breach(fmt::format("instance {0} '{1}' is owned but not saved", id, inst.itemName));
            else if (!(s->second == inst))
                breach(fmt::format("instance {0} '{1}' is saved with other values", id, inst.itemName));
        }
        for (auto& [id, inst] : saved->InstanceDict)
            if (!owned.count(id)) breach(fmt::format("instance {0} '{1}' is saved but not owned", id, inst.itemName));
    }
    for (FoodItemDrag* p : LivePieces()) {
        if (p->merging) continue;  // shows its old food until the animation ends
        const FoodInstance* inst = items.GetFoodInstance(p->instanceId);
        if (!inst) {
            breach("a piece shows a food that is not owned: " + Describe(*p));
            continue;
        }
        // The piece carries its own copies of these values, so they can fall out of step when an
        // instance changes without the piece being filled again.
        if (inst->itemName != p->itemName || inst->templateId != p->itemId || inst->baseOut != p->baseOut ||
            inst->delayOut != p->delayOut || inst->mergeLevel != p->mergeLevel)
            breach(fmt::format("{0} shows base {1}, delay {2}, level {3}; the instance has '{4}', {5}, {6}, {7}",
                               Describe(*p), p->baseOut, p->delayOut, p->mergeLevel, inst->itemName,
                               inst->baseOut, inst->delayOut, inst->mergeLevel));
    }
    return breaches;
}

// Expects nothing left over from the day. Pieces on their way to the pool count too, unlike in the
// other checks, so call it once they have gone.
std::vector<std::string> CheckClearedBoard(FoodItemSystem& items) {
    std::vector<std::string> breaches;
    auto breach = [&](std::string line) { breaches.push_back(std::move(line)); };
    for (FoodItemDrag* p : OnScreen<FoodItemDrag>()) breach("a food is left on the board: " + Describe(*p));
    for (RewardGold* g : OnScreen<RewardGold>())
        breach(fmt::format("a gold label ({0}, plate {1}) is left on the board", g->currentGold, g->gridIndex));
    // The label list is tested as well but not counted in the message, so a line with three zeros
    // means that only the list still has entries.
    if (!items.CurrentRoundFood.empty() || !items.FoodItemDrags.empty() || !items.RewardGoldDict.empty() ||
        !items.RewardGoldList.empty())
        breach(fmt::format("the day's maps are not empty: {0} foods, {1} pieces, {2} labels",
                           items.CurrentRoundFood.size(), items.FoodItemDrags.size(), items.RewardGoldDict.size()));
    // Without the main view the customers' places are skipped, while the serving customer is still
    // checked below.
    MainViewPanel* main = items.uiModel ? items.uiModel->MainViewPanel.get() : nullptr;
    if (main)
        for (auto& ref : main->npc)
            if (NpcStateAnime* npc = ref.get()) {
                Vector2 at = npc->transform().anchoredPosition();
                // Only the sideways position counts, with half a unit of slack; a customer still
                // animating is reported even when standing at home.
                if (std::fabs(at.x - npc->initialPositionX) > 0.5f || npc->isAnimating)
                    breach(fmt::format("customer '{0}' is left at x = {1}", npc->gameObject()->name(), at.x));
            }
    if (items.currentNpc) breach("a customer is still serving");
    return breaches;
}

}  // namespace BoardAudit
