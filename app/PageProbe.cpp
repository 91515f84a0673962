/*
 * Builds a JSON snapshot of the running game. DescribePage first collects the buttons of the
 * registered panels, then adds the player's progress and the board, returning early with what it
 * has when one of these cannot be reached. Each button and plate goes through WithRect, which adds
 * its screen rectangle or yields null, and null entries are dropped. Nothing is kept between
 * calls.
 */
#include "app/PageProbe.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectConversions.h"
#include "engine/ui/Text.h"
#include "framework/BindableProperty.h"
#include "game/board/FoodItemDrag.h"
#include "game/board/FoodItemSystem.h"
#include "game/board/SlotItem.h"
#include "game/core/FsmManager.h"
#include "game/core/GameApp.h"
#include "game/core/GameArchitecture.h"
#include "game/core/PlayerModel.h"
#include "ui/framework/UIBase.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/MainViewPanel.h"

using json = nlohmann::json;

namespace {

// The rectangle's bounds on the screen, y growing downwards.
json ScreenRect(const RectTransform& rect) {
    // Without a canvas the corners cannot be mapped to the screen, so the result is null, which
    // WithRect passes on.
    Canvas* canvas = RectConversions::CanvasOf(rect);
    if (!canvas) return nullptr;
    Vector3 corners[4];
    rect.GetWorldCorners(corners);
    // The bounds start inside out, so that the first corner replaces them. Taking minimum and
    // maximum over all four corners also covers a rotated rectangle.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Vector3& c : corners) {
        Vector2 p = RectConversions::WorldToScreenPoint(canvas, c);
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // The y axis is flipped here, so the top edge comes from y1: on a screen 720 high, corners
    // from y 100 to 160 give y 560 and h 60.
    float h = static_cast<float>(Screen::height());
    return {{"x", x0}, {"y", h - y1}, {"w", x1 - x0}, {"h", y1 - y0}};
}

json WithRect(json item, const RectTransform& rect) {
    json r = ScreenRect(rect);
    // update() throws when given null, so this test has to come before it.
    if (r.is_null()) return nullptr;
    item.update(r);
    return item;
}

std::string LabelOf(GameObject* go) {
    std::vector<Text*> texts;
    go->GetComponentsInChildren<Text>(texts);
    return texts.empty() ? std::string() : texts.front()->text();
}

}  // namespace

std::string DescribePage() {
    json page;
    page["screen"] = {{"width", Screen::width()}, {"height", Screen::height()}};
    page["panels"] = json::array();
    page["buttons"] = json::array();
    if (UIManager* ui = UIManager::Instance()) {
        for (auto& [key, panel] : ui->UIDic) {
            if (!panel) continue;
            page["panels"].push_back(key);
            std::vector<Button*> buttons;
            panel->gameObject()->GetComponentsInChildren<Button>(buttons);
            for (Button* b : buttons) {
                GameObject* go = b->gameObject();
                if (!go->activeInHierarchy()) continue;
                json item = WithRect({{"panel", key}, {"name", go->name()}, {"text", LabelOf(go)},
                                      {"interactable", b->IsInteractable()}},
                                     b->transform());
                if (!item.is_null()) page["buttons"].push_back(item);
            }
        }
    }

    // Set before the early returns, so that both keys are present in every result.
    page["board"] = nullptr;
    page["player"] = nullptr;
    if (!GameApp::On) return page.dump();
    PlayerModel* player = GameArch()->GetModel<PlayerModel>();
    FoodItemSystem* items = GameArch()->GetSystem<FoodItemSystem>();
    if (player)
        page["player"] = {{"gold", player->PlayerGold.Value()},
                          {"level", player->CurrentLevel.Value()},
                          {"day", player->CurrentRound.Value()},
                          {"totalDays", player->TotalRounds.Value()},
                          {"daysLeft", player->RemainingRounds.Value()},
                          {"inSettlement", player->IsInSettlement}};
    MainViewPanel* main = items ? items->OpenMainView() : nullptr;
    // Without an open main view the board stays null, even when the player has been filled in.
    if (!main || !player) return page.dump();
    json board;
    board["state"] = items->fsmManager ? items->fsmManager->CurrentNodeName() : std::string();
    board["canOperate"] = main->CanOperate();
    board["plates"] = json::array();
    for (std::size_t i = 0; i < main->slots.size(); ++i) {
        // A missing slot is skipped but the numbering is kept: without slot 1 the list runs 0, 2,
        // so readers must go by "plate" and not by position.
        SlotItem* slot = main->slots[i].get();
        if (!slot) continue;
        int plate = static_cast<int>(i);
        json food = nullptr;
        // A plate with no entry and one whose entry is null both report a null food.
        auto piece = items->FoodItemDrags.find(plate);
        if (piece != items->FoodItemDrags.end() && piece->second)
            food = {{"item", piece->second->itemId}, {"instance", piece->second->instanceId}};
        json item = WithRect({{"plate", plate}, {"unlocked", player->IsGridUnlocked(plate)}, {"food", food}},
                             slot->transform());
        if (!item.is_null()) board["plates"].push_back(item);
    }
    page["board"] = board;
    return page.dump();
}
