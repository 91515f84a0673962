#include "app/AutoPlayer.h"

#include <string>

#include "boot/PatchUI.h"
#include "engine/ads/LocalRewardedVideoSdk.h"
#include "engine/ads/RewardedVideoAdView.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectConversions.h"
#include "game/balance/BoardPlayer.h"
#include "game/board/FoodImpactSystem.h"
#include "game/board/FoodItemDrag.h"
#include "game/board/FoodItemSystem.h"
#include "game/board/FoodMergeSystem.h"
#include "game/board/SlotItem.h"
#include "game/core/GameApp.h"
#include "game/core/GameArchitecture.h"
#include "game/core/PlayerModel.h"
#include "services/PlayAds.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/CollectEnoughMoneyPanel.h"
#include "ui/panels/CollectNoEnoughMoneyPanel.h"
#include "ui/panels/CollectedMoneyPanel.h"
#include "ui/panels/GameSelectPanel.h"
#include "ui/panels/GameWinPanel.h"
#include "ui/panels/MainViewPanel.h"
#include "ui/panels/OverStroePanel.h"
#include "ui/panels/SelectItemPanel.h"
#include "ui/panels/TimedIntroPanel.h"

namespace {

// The day's drops are over: the start button is pressed (again, if it did not take).
constexpr int kDayDone = 1 << 20;
// Time a drop needs to play out (the merge animation is the longest, 0.6 s).
constexpr float kAfterDrag = 0.9f;
// An advert asked for that does not come: how long to wait before closing the stall instead.
constexpr float kAdvertPatience = 3.0f;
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
    EventSystem::Current().QueueClick(RectConversions::ScreenCenterOf(button->transform()));
    return true;
}

// A button of a panel by the name of its field.
Button* ButtonNamed(UIBase* panel, const char* name) {
    GameObject* go = panel ? panel->gameObject()->FindDeep(name) : nullptr;
    return go ? go->GetComponent<Button>() : nullptr;
}

// A first-time introduction is open: it is closed as soon as its close button can be used, and
// nothing else is pressed while it covers the screen.
bool WaitOutIntroduction() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return false;
    for (auto& [key, panel] : ui->UIDic)
        if (auto* intro = dynamic_cast<TimedIntroPanel*>(panel.get())) {
            if (intro->canClose) Click(intro->btn_close);
            return true;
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

}  // namespace

AutoPlayer::AutoPlayer(Engine& engine, int days, std::FILE* out, const std::string& player, uint64_t seed)
    : engine_(engine), player_(BoardPlayer::Make(player, seed)), days_(days), out_(out) {
    if (!player_) player_ = BoardPlayer::Make("greedy", seed);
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
    if (useFastSettlement_) {
        if (PlayerModel* player = GameArch()->GetModel<PlayerModel>()) {
            player->fastSettlement = true;
            player->SavePlayerData();
        }
        useFastSettlement_ = false;
    }
    WatchDays();
    if (finished_) return;
    if (EventSystem::Current().hasQueuedInput()) return;
    if (wait_ > 0) {
        wait_ -= Time::deltaTime();
        return;
    }
    if (WaitOutIntroduction()) {
        wait_ = 0.5f;
        return;
    }
    if (WatchAdvert()) return;
    if (ChooseOffer()) return;
    if (LevelEnd()) {
        wait_ = 1.0f;
        return;
    }
    if (GameSelectPanel* menu = OpenPanel<GameSelectPanel>()) {
        // As a person would: once the menu has come in (and the scene behind it has loaded).
        if (!menuSeen_) {
            menuSeen_ = true;
            wait_ = 1.0f;
            // Where the start-up ends for the frame-time figures.
            if (!startedAt_) {
                startedAt_ = engine_.frameCount();
                Log::Info("[AutoPlayer] 菜单已打开，第 {0} 帧", startedAt_);
            }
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
    // A new game counts its days from 1 again.
    if (lastTotalRounds_ < 0 || total < lastTotalRounds_) lastTotalRounds_ = total;
    if (total > lastTotalRounds_) {
        lastTotalRounds_ = total;
        ++daysPlayed_;
        int gold = player->PlayerGold.Value();
        std::fprintf(out_, "day %d: earned %d gold, total %d gold, %zu foods owned\n", total - 1,
                     gold - dayStartGold_, gold, items->InstanceDic.InstanceDict.size());
        std::fflush(out_);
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
    int level = player->CurrentLevel.Value();
    // A loss resets the game while its report is still up: the new level is told after it.
    if (level != lastLevel_ && (OpenPanel<OverStroePanel>() || OpenPanel<GameWinPanel>())) return;
    if (lastLevel_ >= 0 && level != lastLevel_ && player->CurrentRound.Value() == 0) {
        std::fprintf(out_, "level %d begins: %d days, a rent of %d, %d gold\n", level,
                     player->RemainingRounds.Value(), player->TargetGold.Value(), player->PlayerGold.Value());
        std::fflush(out_);
    }
    lastLevel_ = level;
}

// Our own advert plays full screen: wait for its countdown, then press its close button.
bool AutoPlayer::WatchAdvert() {
    LocalRewardedVideoSdk* ads = Adverts::Local();
    if (!ads || !ads->IsShowing()) {
        if (advertAskedAt_ >= 0 && engine_.time() - advertAskedAt_ > kAdvertPatience) {
            // The advert never came: the panel is still waiting, close the stall instead.
            advertAskedAt_ = -1;
            advertRefused_ = true;
        }
        return false;
    }
    advertAskedAt_ = -1;
    RewardedVideoAdView* view = ads->view();
    if (view && view->finished() && Click(view->closeButton)) wait_ = 0.5f;
    return true;
}

void AutoPlayer::Say(const std::string& line) {
    std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
}

// The level-end panels: pay the rent when the gold is there; otherwise watch the advert when one
// is ready, else close the stall; after a win or a loss start over.
bool AutoPlayer::LevelEnd() {
    PlayerModel* player = GameArch()->GetModel<PlayerModel>();
    if (!player) return false;
    // As a person would: a panel is read once it has come in, before its button is pressed.
    auto settled = [this](UIBase* panel) {
        if (panel == seenPanel_.get()) return true;
        seenPanel_ = panel;
        wait_ = 0.6f;
        return false;
    };
    std::string ends = "level " + std::to_string(player->CurrentLevel.Value()) +
                       " ends: " + std::to_string(player->PlayerGold.Value()) + " gold for a rent of " +
                       std::to_string(player->TargetGold.Value());
    if (auto* panel = OpenPanel<CollectEnoughMoneyPanel>()) {
        if (!settled(panel)) return true;
        if (!Click(panel->btn_next)) return false;
        Say(ends + "; paying the rent");
        return true;
    }
    if (auto* panel = OpenPanel<CollectedMoneyPanel>()) return !settled(panel) || Click(panel->btn_next);
    if (auto* panel = OpenPanel<CollectNoEnoughMoneyPanel>()) {
        if (!settled(panel)) return true;
        if (advertAskedAt_ >= 0) return false;  // waiting for the advert to come up
        bool ready = Adverts::Sdk().IsRewardedVideoReady(PlayAds::adid);
        if (ready && !advertRefused_ && Click(panel->btn_lookads)) {
            Say(ends + "; watching the advert to go on");
            advertAskedAt_ = engine_.time();
            return true;
        }
        if (!Click(panel->btn_close)) return false;
        Say(ends + (ready ? "; closing the stall" : "; no advert is ready, closing the stall"));
        advertRefused_ = false;
        return true;
    }
    advertRefused_ = false;
    if (auto* panel = OpenPanel<OverStroePanel>()) {
        if (!settled(panel)) return true;
        if (!Click(ButtonNamed(panel, "restartButton"))) return false;
        Say("the stall is closed; starting over");
        return true;
    }
    if (auto* panel = OpenPanel<GameWinPanel>()) {
        if (!settled(panel)) return true;
        if (!Click(ButtonNamed(panel, "restartButton"))) return false;
        Say("the game is won; starting over");
        return true;
    }
    return false;
}

bool AutoPlayer::ChooseOffer() {
    SelectItemPanel* panel = OpenPanel<SelectItemPanel>();
    if (!panel || panel->isSelected || panel->isRefreshing) {
        if (!panel) pickedSlot_ = -1;
        return panel != nullptr;
    }
    if (pickedSlot_ < 0) {
        std::optional<BoardView> board = BoardView::Current();
        int pick = board ? player_->ChooseOffer(*board, panel->currentFoods) : -1;
        if (pick < 0) {
            Click(panel->skipBtn);
            wait_ = 0.5f;
            return true;
        }
        if (Click(panel->selectBtn[pick])) pickedSlot_ = pick;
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
    std::optional<BoardView> board = BoardView::Current();
    if (!board) return false;
    if (movesToday_ < player_->MaxMovesPerDay()) {
        if (std::optional<BoardMove> move = player_->NextMove(*board)) {
            ++movesToday_;
            Drag(move->from, move->to);
            wait_ = kAfterDrag;
            return true;
        }
    }
    if (movesToday_ != kDayDone) player_->DayEnds(*board);
    dayStartGold_ = player->PlayerGold.Value();
    if (Click(main->startBtn)) wait_ = 1.0f;
    movesToday_ = kDayDone;
    return true;
}

void AutoPlayer::Drag(int fromPlate, int toPlate) {
    FoodItemSystem* items = GameArch()->GetSystem<FoodItemSystem>();
    MainViewPanel* main = items ? items->OpenMainView() : nullptr;
    if (!main) return;
    auto piece = items->FoodItemDrags.find(fromPlate);
    if (piece == items->FoodItemDrags.end() || !piece->second) return;
    if (toPlate < 0 || toPlate >= static_cast<int>(main->slots.size()) || !main->slots[toPlate]) return;
    Vector2 from = RectConversions::ScreenCenterOf(piece->second->transform());
    Vector2 to = RectConversions::ScreenCenterOf(main->slots[toPlate]->transform());
    EventSystem::Current().QueueDrag(from, to, 12);
}
