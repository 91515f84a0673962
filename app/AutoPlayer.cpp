#include "app/AutoPlayer.h"

#include <string>

#include "boot/PatchUI.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/RectTransformUtility.h"
#include "game/board/FoodImpactSystem.h"
#include "game/board/FoodItemDrag.h"
#include "game/board/FoodItemSystem.h"
#include "game/board/FoodMergeSystem.h"
#include "game/board/SlotItem.h"
#include "game/core/GameApp.h"
#include "game/core/GameArchitecture.h"
#include "game/core/PlayerModel.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/GameSelectPanel.h"
#include "ui/panels/MainViewPanel.h"
#include "ui/panels/SelectItemPanel.h"

namespace {

constexpr int kMaxMovesPerDay = 8;
// Time a drop needs to play out (the merge animation is the longest, 0.6 s).
constexpr float kAfterDrag = 0.9f;
// A level end without its panels: how long to wait before giving up.
constexpr float kLevelEndPatience = 5.0f;
// Game time a day may take at most before the player gives up.
constexpr float kDayPatience = 180.0f;

template <class T>
T* OpenPanel() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return nullptr;
    for (auto& [key, panel] : ui->UIDic)
        if (T* t = dynamic_cast<T*>(panel.get())) return t;
    return nullptr;
}

bool Click(Button* button) {
    if (!button || !button->IsInteractable() || !button->gameObject()->activeInHierarchy()) return false;
    EventSystem::Current().QueueClick(RectTransformUtility::ScreenCenterOf(button->transform()));
    return true;
}

// The level-end panels come in by name; their buttons are found by the names of their fields.
bool PassLevelEnd() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return false;
    static const char* const panels[] = {"CollectEnoughMoneyPanel", "CollectedMoneyPanel",
                                         "CollectNoEnoughMoneyPanel", "GameWinPanel", "OverStroePanel"};
    static const char* const buttons[] = {"btn_next", "btn_close", "restartButton"};
    for (auto& [key, panel] : ui->UIDic) {
        if (!panel) continue;
        bool levelEnd = false;
        for (const char* name : panels) levelEnd = levelEnd || key.ends_with(name);
        if (!levelEnd) continue;
        for (const char* name : buttons)
            if (GameObject* go = panel->gameObject()->FindDeep(name))
                if (Click(go->GetComponent<Button>())) return true;
    }
    return false;
}

// The update screen asks before a download and after a failure; the player agrees each time.
bool AnswerUpdateScreen(Engine& engine) {
    PatchUI* screen = nullptr;
    engine.ForEachRoot([&](GameObject* root) {
        if (!screen) screen = root->GetComponent<PatchUI>();
    });
    if (!screen || !screen->messageBox || !screen->messageBox->activeInHierarchy()) return false;
    return Click(screen->confirm.get());
}

int DayGold(FoodImpactSystem& impacts) {
    int sum = 0;
    for (auto& [plate, gold] : impacts.CalculateAllFinalGold()) sum += gold;
    return sum;
}

}  // namespace

AutoPlayer::AutoPlayer(Engine& engine, int days, std::FILE* out) : engine_(engine), days_(days), out_(out) {
    hook_ = engine_.AddHook(FramePhase::AfterUpdate, [this] { Tick(); });
}

AutoPlayer::~AutoPlayer() {
    engine_.RemoveHook(hook_);
}

void AutoPlayer::Finish(const char* why) {
    if (finished_) return;
    finished_ = true;
    if (why) std::fprintf(out_, "%s\n", why);
    std::fflush(out_);
    engine_.application().quitRequested = true;
}

void AutoPlayer::Tick() {
    if (finished_) return;
    if (!GameApp::On) {
        if (wait_ > 0) {
            wait_ -= Time::deltaTime();
        } else if (!EventSystem::Current().hasQueuedInput() && AnswerUpdateScreen(engine_)) {
            wait_ = 0.5f;
        }
        return;
    }
    WatchDays();
    if (finished_) return;
    if (EventSystem::Current().hasQueuedInput()) return;
    if (wait_ > 0) {
        wait_ -= Time::deltaTime();
        return;
    }
    if (ChooseOffer()) return;
    if (PassLevelEnd()) {
        wait_ = 1.0f;
        return;
    }
    if (GameSelectPanel* menu = OpenPanel<GameSelectPanel>()) {
        // As a person would: once the menu has come in (and the scene behind it has loaded).
        if (!menuSeen_) {
            menuSeen_ = true;
            wait_ = 1.0f;
        } else if (Click(menu->startBtn)) {
            menuSeen_ = false;
            wait_ = 1.0f;
        }
        return;
    }
    Serve();
}

// The day is counted at the end of its settlement; all its gold has arrived by then.
void AutoPlayer::WatchDays() {
    PlayerModel* player = GameArch()->GetModel<PlayerModel>();
    FoodItemSystem* items = GameArch()->GetSystem<FoodItemSystem>();
    if (!player || !items) return;
    int total = player->TotalRounds.Value();
    if (lastTotalRounds_ < 0) lastTotalRounds_ = total;
    if (total > lastTotalRounds_) {
        lastTotalRounds_ = total;
        ++daysPlayed_;
        int gold = player->PlayerGold.Value();
        std::fprintf(out_, "day %d: earned %d gold, total %d gold, %zu foods owned\n", total - 1,
                     gold - dayStartGold_, gold, items->InstanceDic.InstanceDict.size());
        std::fflush(out_);
        idle_ = 0;
        stall_ = 0;
        if (days_ >= 0 && daysPlayed_ >= days_) {
            Finish(nullptr);
            return;
        }
    }
    stall_ += Time::deltaTime();
    if (stall_ >= kDayPatience) {
        Finish("no day was finished for three minutes of game time, stopping");
        return;
    }
    // After the last day of a level the rent panels take over; without them the game waits.
    bool settling = items->fsmManager && items->fsmManager->CurrentNodeName() == "GameSettlementState";
    UIManager* ui = UIManager::Instance();
    bool panelsThere = ui && UIManager::IsPanelRegistered("CollectEnoughMoneyPanel") &&
                       UIManager::IsPanelRegistered("CollectNoEnoughMoneyPanel");
    if (settling && player->RemainingRounds.Value() <= 0 && !panelsThere && !OpenPanel<SelectItemPanel>()) {
        idle_ += Time::deltaTime();
        if (idle_ >= kLevelEndPatience) {
            std::string line = "level " + std::to_string(player->CurrentLevel.Value()) +
                               " ends: " + std::to_string(player->PlayerGold.Value()) +
                               " gold for a rent of " + std::to_string(player->TargetGold.Value()) +
                               "; the rent panels are not there yet, stopping";
            Finish(line.c_str());
        }
    } else {
        idle_ = 0;
    }
}

bool AutoPlayer::ChooseOffer() {
    SelectItemPanel* panel = OpenPanel<SelectItemPanel>();
    if (!panel || panel->isSelected || panel->isRefreshing) {
        if (!panel) pickedSlot_ = -1;
        return panel != nullptr;
    }
    if (pickedSlot_ < 0) {
        FoodItemSystem* items = GameArch()->GetSystem<FoodItemSystem>();
        int best = 0, bestValue = -1;
        for (size_t i = 0; i < panel->currentFoods.size() && i < 3; ++i) {
            const FoodItem* t = items ? items->GetFoodTemplate(panel->currentFoods[i].templateId) : nullptr;
            int value = t ? t->baseOut + t->delayOut + t->AddEffect * 2 + t->MultiplyEffect * t->baseOut : 0;
            if (value > bestValue) best = static_cast<int>(i), bestValue = value;
        }
        if (Click(panel->selectBtn[best])) pickedSlot_ = best;
        wait_ = 0.3f;
        return true;
    }
    if (Click(panel->confirmBtn)) pickedSlot_ = -1;
    wait_ = 0.5f;
    return true;
}

bool AutoPlayer::Serve() {
    FoodItemSystem* items = GameArch()->GetSystem<FoodItemSystem>();
    PlayerModel* player = GameArch()->GetModel<PlayerModel>();
    MainViewPanel* main = items ? items->OpenMainView() : nullptr;
    if (!main || !player || !items->fsmManager) return false;
    if (items->fsmManager->CurrentNodeName() != "GameMoveFoodState" || !main->CanOperate()) {
        movesToday_ = 0;
        return false;
    }
    if (movesToday_ < kMaxMovesPerDay) {
        if (std::optional<Move> move = FindMove()) {
            ++movesToday_;
            Drag(move->from, move->to);
            wait_ = kAfterDrag;
            return true;
        }
    }
    dayStartGold_ = player->PlayerGold.Value();
    if (Click(main->startBtn)) wait_ = 1.0f;
    movesToday_ = kMaxMovesPerDay;
    return true;
}

std::optional<AutoPlayer::Move> AutoPlayer::FindMove() const {
    FoodItemSystem* items = GameArch()->GetSystem<FoodItemSystem>();
    FoodMergeSystem* merges = GameArch()->GetSystem<FoodMergeSystem>();
    FoodImpactSystem* impacts = GameArch()->GetSystem<FoodImpactSystem>();
    PlayerModel* player = GameArch()->GetModel<PlayerModel>();
    if (!items || !merges || !impacts || !player) return std::nullopt;
    auto& pieces = items->FoodItemDrags;
    for (auto& [a, pa] : pieces)
        for (auto& [b, pb] : pieces)
            if (a != b && pa && pb && merges->GetMergeType(pa.get(), pb.get()) > 0) return Move{a, b, true};

    // Try every move and swap on the maps themselves and undo it: the gold rule reads them.
    int base = DayGold(*impacts);
    Move best;
    int bestGain = 0;
    std::vector<int> plates = player->GetUnlockedGrids();
    std::vector<int> from;
    for (auto& [plate, piece] : pieces)
        if (piece) from.push_back(plate);
    for (int a : from) {
        for (int t : plates) {
            if (t == a) continue;
            auto pa = pieces.find(a), pt = pieces.find(t);
            bool occupied = pt != pieces.end() && pt->second;
            Ref<FoodItemDrag> moved = pa->second, other = occupied ? pt->second : Ref<FoodItemDrag>{};
            pieces[t] = moved;
            if (occupied)
                pieces[a] = other;
            else
                pieces.erase(a);
            int gain = DayGold(*impacts) - base;
            pieces[a] = moved;
            if (occupied)
                pieces[t] = other;
            else
                pieces.erase(t);
            if (gain > bestGain) bestGain = gain, best = Move{a, t, false};
        }
    }
    if (bestGain > 0) return best;
    return std::nullopt;
}

void AutoPlayer::Drag(int fromPlate, int toPlate) {
    FoodItemSystem* items = GameArch()->GetSystem<FoodItemSystem>();
    MainViewPanel* main = items ? items->OpenMainView() : nullptr;
    if (!main) return;
    auto piece = items->FoodItemDrags.find(fromPlate);
    if (piece == items->FoodItemDrags.end() || !piece->second) return;
    if (toPlate < 0 || toPlate >= static_cast<int>(main->slots.size()) || !main->slots[toPlate]) return;
    Vector2 from = RectTransformUtility::ScreenCenterOf(piece->second->transform());
    Vector2 to = RectTransformUtility::ScreenCenterOf(main->slots[toPlate]->transform());
    EventSystem::Current().QueueDrag(from, to, 12);
}
