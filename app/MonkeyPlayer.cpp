/*
 * Plays the game with random gestures drawn from one seeded generator and stops at the first
 * broken rule with a report that carries the seed. Tick runs once a frame: it checks the screens
 * and the board, then lets Act choose a gesture that suits what is open and put it in the event
 * system's queue. The delivery observer runs the checks again after each event, so a breach can be
 * tied to the input that came before it. Around each settlement the gold that should arrive is
 * predicted and later compared with what did. Breach prints the report and ends in Finish, which
 * sets finished_; from then on the hooks and the observer do nothing.
 */
#include "app/MonkeyPlayer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ads/LocalRewardedVideoSdk.h"
#include "engine/ads/RewardedVideo.h"
#include "engine/ads/RewardedVideoAdView.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectConversions.h"
#include "game/board/BoardAudit.h"
#include "game/board/FoodInstance.h"
#include "game/board/FoodItemDrag.h"
#include "game/board/FoodItemSystem.h"
#include "game/board/RewardGold.h"
#include "game/board/SlotItem.h"
#include "game/core/CSVDataManager.h"
#include "game/core/GameApp.h"
#include "game/core/GameArchitecture.h"
#include "game/core/PlayerModel.h"
#include "game/core/UIModel.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/ExitGamePanel.h"
#include "ui/panels/GameSelectPanel.h"
#include "ui/panels/MainViewPanel.h"
#include "ui/panels/TimedIntroPanel.h"
#include "ui/panels/TopViewPanel.h"

namespace {

// The pointer id that stands for the mouse; the gestures use 0 and 1 for fingers.
constexpr int kMouse = Input::kMouseLeft;
// How many of the latest log lines are kept for a breach report.
constexpr int kLogLines = 25;
// A panel is looked at once it has been open this long (every enter animation is shorter).
constexpr float kSettled = 1.5f;
// How long a group may stay partly transparent in a settled panel (every fade is shorter).
constexpr float kFadeAllowed = 1.0f;
// Game time without a settled day after which the game counts as stuck.
constexpr float kStall = 300.0f;

// Looked up anew on each call, so no pointer to the system is held from one frame to the next.
FoodItemSystem* Items() {
    return GameArch()->GetSystem<FoodItemSystem>();
}
PlayerModel* Player() {
    return GameArch()->GetModel<PlayerModel>();
}

// local is in the rect's own units and goes through its transform, so an offset follows the scale
// and place of the rect on the canvas instead of being a fixed number of pixels.
Vector2 ScreenOf(const RectTransform& rect, Vector2 local = {0, 0}) {
    Vector3 world = rect.TransformPoint(Vector3{local.x, local.y, 0});
    return RectConversions::WorldToScreenPoint(RectConversions::CanvasOf(rect), world);
}

// Only words the gesture log: TapButton presses disabled buttons as well.
bool Usable(Button* b) {
    return b && b->gameObject()->activeInHierarchy() && b->IsInteractable();
}

// Walks up from the object and puts each parent's name in front, four names at the most. A button
// Close in Panel in Canvas gives "Canvas/Panel/Close"; a null object gives an empty string.
std::string PathOf(const GameObject* go) {
    std::string path;
    for (int depth = 0; go && depth < 4; go = go->parent(), ++depth)
        path = path.empty() ? go->name() : go->name() + "/" + path;
    return path;
}

// "(a,b)" or a plain number; the bounds of what the cell may pay.
std::pair<int, int> CountBounds(const std::string& cell) {
    // "(20,5)" gives 5 and 20, as the bounds are put in order, and "12" gives 12 twice. The pair
    // is tried first because the plain form cannot get past the bracket. A cell that fits neither
    // form, an empty one included, pays 0.
    int a = 0, b = 0;
    if (std::sscanf(cell.c_str(), " (%d , %d )", &a, &b) == 2) return {std::min(a, b), std::max(a, b)};
    if (std::sscanf(cell.c_str(), " %d", &a) == 1) return {a, a};
    return {0, 0};
}

}  // namespace

// The hooks, the observer and the listener registered here all capture this, so the object has to
// stay at its address until the destructor has removed them.
MonkeyPlayer::MonkeyPlayer(Engine& engine, uint64_t seed, int days, std::FILE* out)
    : engine_(engine), seed_(seed), days_(days), out_(out), rng_(seed * 0x9E3779B97F4A7C15ULL + 1) {
    hook_ = engine_.AddHook(FramePhase::AfterUpdate, [this] { Tick(); });
    // The last word of a frame (tweens and their completions have run): what a settlement
    // started by the next input would credit.
    endHook_ = engine_.AddHook(FramePhase::EndOfFrame, [this] {
        if (!finished_ && GameApp::On) WatchSettlement("at the end of a frame");
    });
    // Called for each event the system delivers, which lets the checks run between two events of
    // the same frame.
    observer_ = engine_.Service<EventSystem>().AddDeliveryObserver(
        [this](const EventSystem::Delivered& d) { AfterEvent(d); });
    logListener_ = Log::AddListener([this](LogLevel level, const std::string& line) {
        // A rolling window: the oldest line goes once there are more than kLogLines.
        recentLog_.push_back(std::string(Log::LevelName(level)) + " " + line);
        if (recentLog_.size() > kLogLines) recentLog_.pop_front();
    });
}

// Each registration is taken back by the handle it returned; one left behind would call into a
// destroyed object.
MonkeyPlayer::~MonkeyPlayer() {
    engine_.RemoveHook(hook_);
    engine_.RemoveHook(endHook_);
    engine_.Service<EventSystem>().RemoveDeliveryObserver(observer_);
    Log::RemoveListener(logListener_);
}

// ---- randomness ----

int MonkeyPlayer::Roll(int lo, int hi) {
    // Both ends are included, and lo must not be above hi. All choices draw from rng_, so adding
    // or moving a single roll changes everything a given seed does after it.
    return std::uniform_int_distribution<int>(lo, hi)(rng_);
}

bool MonkeyPlayer::Chance(double p) {
    // p is a share from 0 to 1: 0.04 comes true about once in 25 calls.
    return std::uniform_real_distribution<double>(0, 1)(rng_) < p;
}

// ---- checks ----

std::string MonkeyPlayer::DayName() const {
    // CurrentRound counts from 0 and is shown from 1, so the first day of a level reads "day 1 of
    // it".
    PlayerModel* p = Player();
    return p ? fmt::format("day {0} (level {1}, day {2} of it)", p->TotalRounds.Value(), p->CurrentLevel.Value(),
                           p->CurrentRound.Value() + 1)
             : "before the game";
}

std::string MonkeyPlayer::Describe(const EventSystem::Delivered& d) const {
    // Indexed by the value of EventSystem::Kind, so the order of these words has to follow the
    // order of that enum.
    static const char* const kinds[] = {"press", "move", "release", "scroll", "key down", "key up"};
    std::string who = d.pointerId == kMouse ? "the mouse" : fmt::format("finger {0}", d.pointerId);
    std::string what = kinds[static_cast<int>(d.kind)];
    if (d.kind == EventSystem::Kind::KeyDown || d.kind == EventSystem::Kind::KeyUp)
        return what + " of the back key";
    // The ray is cast after the event has been delivered: it names what lies under the pointer
    // now, which may differ from what took the press if that press opened or closed something.
    GameObject* hit = EventSystem::Current().Raycast(d.position).gameObject.get();
    return fmt::format("{0} of {1} at ({2:.0f}, {3:.0f}) over {4}", what, who, d.position.x, d.position.y,
                       hit ? PathOf(hit) : std::string("nothing"));
}

// lastEvent_ is set before the checks and kept afterwards, since WatchScreens names it too when a
// fault only shows after some idle time.
void MonkeyPlayer::AfterEvent(const EventSystem::Delivered& d) {
    if (finished_) return;
    ++events_;
    lastEvent_ = Describe(d);
    Check("after the " + lastEvent_);
}

// The checks that hold at any moment of play, as opposed to those in WatchScreens that need time
// to pass. The audits return a list of faults; each loop leaves with its first entry, because one
// breach ends the run.
void MonkeyPlayer::Check(const std::string& when) {
    if (finished_ || !GameApp::On) return;
    FoodItemSystem* items = Items();
    if (!items) return;
    WatchSettlement(when);
    if (finished_) return;
    // The board is checked while it is shown; leaving it empties the maps a frame later.
    if (items->OpenMainView())
        for (const std::string& line : BoardAudit::CheckBoard(*items)) return Breach(line, when);
    // Foods owned are checked on the menu as well, not just while the board is open.
    for (const std::string& line : BoardAudit::CheckOwnedFoods(*items)) return Breach(line, when);
    // Two frames after the menu came back, the board must be empty.
    if (menuSince_ >= 0 && engine_.time() - menuSince_ > 2.0f / 60 && !items->OpenMainView())
        for (const std::string& line : BoardAudit::CheckClearedBoard(*items))
            return Breach("after leaving the board: " + line, when);
    // Comes after WatchSettlement, so a settlement that has just begun is already open when the
    // day it ends is counted.
    WatchDays(when);
}

// What a settlement beginning now would credit: the labels' gold, the delayed gold falling due and
// the gold of foods that may break down.
MonkeyPlayer::Settlement MonkeyPlayer::Predict() const {
    // Starts with every amount at zero and stays so when there is no game to read. The result is a
    // range, since a food with a chance to break down may or may not pay.
    Settlement s;
    FoodItemSystem* items = Items();
    PlayerModel* player = Player();
    if (!items || !player) return s;
    s.goldBefore = player->PlayerGold.Value();
    s.day = player->TotalRounds.Value();
    // A label below zero counts as 0 and does not lower the sum.
    for (auto& [plate, label] : items->RewardGoldDict)
        if (label) s.labels += std::max(0, label->currentGold);
    // Foods on plates without a reward label entry are left out of the delayed and the destroy
    // gold.
    for (auto& [plate, id] : items->CurrentRoundFood) {
        const FoodInstance* inst = items->GetFoodInstance(id);
        if (!inst || !items->RewardGoldDict.count(plate)) continue;
        // A timer at 1 runs out today; one at 0 has run out already.
        if (inst->delayOut >= 1 && inst->delayTimer <= 1) s.delayed += inst->delayOut;
        // With selfDestroyOut at "(5,20)", a chance of 50 adds 0 to the least and 20 to the most,
        // as it may not happen. From 100 on the food is sure to go, so the least rises by 5 too.
        if (inst->selfDestroyPro >= 1 && inst->selfDestroyTimer <= 1) {
            auto [lo, hi] = CountBounds(inst->selfDestroyOut);
            if (inst->selfDestroyPro >= 100) s.destroyLeast += std::max(0, lo);
            s.destroyMost += std::max(0, hi);
        }
    }
    return s;
}

// Runs after every event, between events and at the end of each frame, so that the prediction it
// holds is as fresh as possible when the state changes.
void MonkeyPlayer::WatchSettlement(const std::string& when) {
    FoodItemSystem* items = Items();
    if (!items || !items->fsmManager) return;
    // The machine stays in the settlement through the offer and the level's end: only the step
    // into it begins one. Its entry has already counted the timers down (and may have paid delayed
    // gold into the labels), so the expectation is the one noted just before.
    bool settling = items->fsmManager->CurrentNodeName() == "GameSettlementState";
    // True only on the first look that finds the settlement state; wasSettling_ keeps the later
    // looks from opening it again.
    bool begins = settling && !wasSettling_;
    wasSettling_ = settling;
    if (begins) {
        // Copied before open is set, because Predict leaves open unset: the flag tells WatchDays
        // that a settlement was really seen.
        settlement_ = beforeSettlement_;
        settlement_.open = true;
    } else if (!settling) {
        // Refreshed on each look outside the settlement. During it the note must stay as it is,
        // since labels and timers are already changing.
        beforeSettlement_ = Predict();
    }
    (void)when;
}

// Notices a finished day by the rise of TotalRounds, then compares the gold that arrived with the
// open settlement and counts the day towards days_.
void MonkeyPlayer::WatchDays(const std::string& when) {
    PlayerModel* player = Player();
    FoodItemSystem* items = Items();
    if (!player || !items) return;
    int total = player->TotalRounds.Value();
    if (lastTotalRounds_ < 0 || total < lastTotalRounds_) {
        // A new game counts its days from 1 again.
        lastTotalRounds_ = total;
        settlement_ = {};
        return;
    }
    if (total == lastTotalRounds_) return;
    lastTotalRounds_ = total;
    ++daysPlayed_;
    lastDayAt_ = engine_.time();
    if (settlement_.open) {
        // With labels of 40, delayed gold of 30 and destroy gold from 0 to 20, anything from 70 to
        // 90 is accepted. Gold is compared as a difference, so what the player owned before does
        // not matter.
        int credited = player->PlayerGold.Value() - settlement_.goldBefore;
        int least = settlement_.labels + settlement_.delayed + settlement_.destroyLeast;
        int most = settlement_.labels + settlement_.delayed + settlement_.destroyMost;
        if (credited < least || credited > most) {
            std::string expected = least == most ? std::to_string(least) : fmt::format("{0} to {1}", least, most);
            return Breach(fmt::format("the settlement of day {0} credited {1} gold, its labels showed {2} "
                                      "(delayed gold {3}, destroy gold {4} to {5}): expected {6}",
                                      settlement_.day, credited, settlement_.labels, settlement_.delayed,
                                      settlement_.destroyLeast, settlement_.destroyMost, expected),
                          when + ", at the end of the day");
        }
    } else {
        // The day count went up although the settlement state was not seen since the last day was
        // counted.
        return Breach("a day was counted without a settlement", when);
    }
    // Closed before the next day, so that each settlement can answer for one counted day only.
    settlement_ = {};
    for (const std::string& line : BoardAudit::CheckOwnedFoods(*items))
        return Breach(line, when + ", at the end of the day");
    // Reached after the day's own checks have passed, so a fault on the last day is still reported
    // as a breach.
    if (daysPlayed_ >= days_) Finish();
}

// Checks that need time to pass: panels that stay faded, disabled buttons on idle screens, a stuck game.
void MonkeyPlayer::WatchScreens() {
    // Works with clocks kept from frame to frame: when each panel opened, when each group was
    // first seen faded, when the state last changed and when the board last moved.
    UIManager* ui = UIManager::Instance();
    FoodItemSystem* items = Items();
    if (!ui || !items || !items->fsmManager) return;
    float now = engine_.time();
    std::string state = items->fsmManager->CurrentNodeName();
    if (state != lastState_) lastState_ = state, stateSince_ = now;
    // Pushed forward for as long as the board is animating, so it ends up holding the last moment
    // of movement.
    if (items->IsBoardAnimating()) mergeQuietSince_ = now;

    // Panels that have finished coming in are fully opaque (a fade lasts less than a second).
    std::map<const void*, float> seen;
    // Both maps are built afresh each frame and replace the old ones below. A panel that closes or
    // a group that turns opaque drops out, and its clock starts again if it comes back.
    std::map<const CanvasGroup*, float> faded;
    bool others = false;
    GameSelectPanel* menu = nullptr;
    MainViewPanel* main = nullptr;
    TopViewPanel* top = nullptr;
    for (auto& [name, ref] : ui->UIDic) {
        UIBase* panel = ref.get();
        if (!panel || !panel->gameObject()->activeInHierarchy()) continue;
        if (auto* m = dynamic_cast<MainViewPanel*>(panel))
            main = m;
        else if (auto* t = dynamic_cast<TopViewPanel*>(panel))
            top = t;
        else if (auto* g = dynamic_cast<GameSelectPanel*>(panel))
            menu = g;
        else
            others = true;
        auto since = panelSince_.find(panel);
        // A panel not seen in the last frame starts its clock now.
        float opened = since == panelSince_.end() ? now : since->second;
        seen[panel] = opened;
        // The introductions' own pictures fade in and out for as long as they are open.
        if (now - opened < kSettled || dynamic_cast<TimedIntroPanel*>(panel)) continue;
        std::vector<CanvasGroup*> groups;
        panel->gameObject()->GetComponentsInChildren<CanvasGroup>(groups);
        for (CanvasGroup* g : groups) {
            // Slightly under 1 so that rounding at the end of a fade does not count as faded.
            if (!g->isActiveAndEnabled() || g->alpha() >= 0.999f) continue;
            auto f = fadedSince_.find(g);
            // The fade clock starts once the panel has settled, so a group that is never opaque is
            // reported about 2.5 s after the panel opened: 1.5 s to settle and 1 s allowed.
            float from = f == fadedSince_.end() ? now : f->second;
            faded[g] = from;
            if (now - from > kFadeAllowed)
                return Breach(fmt::format("{0} has been open for {1:.1f} s and {2} stays at opacity {3:.2f}",
                                          name, now - opened, PathOf(g->gameObject()), g->alpha()),
                              "while " + (lastEvent_.empty() ? std::string("waiting") : "idle after the " + lastEvent_));
        }
    }
    panelSince_ = std::move(seen);
    fadedSince_ = std::move(faded);
    bool advert = Adverts::Local() && Adverts::Local()->IsShowing();

    // The menu came back: the board was left (checked with the input checks).
    if (menu && !main) {
        // Set only on the first frame of the menu, so that the time since then can be measured
        // here and in Check.
        if (menuSince_ < 0) menuSince_ = now;
    } else {
        menuSince_ = -1;
    }

    // Idle screens have every button usable.
    auto expectUsable = [&](Button* b, const char* what, const char* screen) {
        // A missing or hidden button is no fault; only one that is shown and cannot be pressed is.
        if (b && b->gameObject()->activeInHierarchy() && !b->IsInteractable())
            Breach(fmt::format("{0} is disabled on the idle {1}", what, screen),
                   "idle after the " + (lastEvent_.empty() ? std::string("start") : lastEvent_));
    };
    // The board is idle when nothing lies over it, the move state has lasted 1.5 s, no animation
    // ran for half a second and no food is being dragged. With a looser test, buttons that are
    // disabled for a moment on purpose would be reported.
    if (main && top && !others && !advert && state == "GameMoveFoodState" && now - stateSince_ > kSettled &&
        now - mergeQuietSince_ > 0.5f && !FoodItemDrag::Dragged()) {
        if (!main->CanOperate()) return Breach("the board takes no input although nothing is going on", "idle");
        expectUsable(main->startBtn, "the start button", "board");
        expectUsable(main->shopBtn, "the shop button", "board");
        expectUsable(main->bagBtn, "the bag button", "board");
        expectUsable(main->luckStarBtn, "the luck-star button", "board");
        expectUsable(top->top_return, "the back button", "board");
        expectUsable(top->top_howtoplay, "the help button", "board");
        // Several buttons may be reported in a row above, but Breach ignores all after the first;
        // this leaves once one has ended the run.
        if (finished_) return;
    }
    if (menu && !main && !others && !advert && menuSince_ >= 0 && now - menuSince_ > kSettled) {
        expectUsable(menu->startBtn, "the start button", "menu");
        expectUsable(menu->setBtn, "the settings button", "menu");
        if (finished_) return;
    }
    // lastDayAt_ also moves on while the game is not up yet, so loading time does not count
    // towards the limit.
    if (now - lastDayAt_ > kStall)
        Breach(fmt::format("no day was finished for {0:.0f} s of game time", kStall), "while playing");
}

// Takes the fault and the moment it was noticed, and prints them with the seed, the day, the open
// panels and the last gestures and log lines. Only the first call has an effect.
void MonkeyPlayer::Breach(const std::string& what, const std::string& when) {
    if (finished_) return;
    // Set before Finish, which would otherwise add its line saying that there was no breach.
    breached_ = true;
    std::fprintf(out_, "monkey: BREACH with seed %llu on %s, frame %lld (game time %.2f s, %ld input events)\n",
                 static_cast<unsigned long long>(seed_), DayName().c_str(),
                 static_cast<long long>(engine_.frameCount()), engine_.time(), events_);
    std::fprintf(out_, "  %s\n  %s\n", what.c_str(), when.c_str());
    std::string panels;
    if (UIManager* ui = UIManager::Instance())
        for (auto& [name, ref] : ui->UIDic)
            if (ref && ref->gameObject()->activeInHierarchy()) panels += " " + ref->gameObject()->name();
    FoodItemSystem* items = Items();
    std::fprintf(out_, "  open panels:%s; state %s\n", panels.empty() ? " none" : panels.c_str(),
                 items && items->fsmManager ? items->fsmManager->CurrentNodeName().c_str() : "-");
    std::fprintf(out_, "  recent gestures:\n");
    for (const std::string& g : recentGestures_) std::fprintf(out_, "    %s\n", g.c_str());
    std::fprintf(out_, "  recent log:\n");
    for (const std::string& l : recentLog_) std::fprintf(out_, "    %s\n", l.c_str());
    Finish();
}

// The one way a run ends, whether by a breach or after the last day; a second call does nothing.
void MonkeyPlayer::Finish() {
    if (finished_) return;
    finished_ = true;
    if (!breached_)
        std::fprintf(out_, "monkey: seed %llu played %d days with %ld input events in %d gestures, no breach\n",
                     static_cast<unsigned long long>(seed_), daysPlayed_, events_, gestures_);
    std::fflush(out_);
    // Gestures are queued several frames ahead, so what is left of them is dropped instead of
    // being played while the game quits.
    engine_.Service<EventSystem>().ClearQueue();
    engine_.application().quitRequested = true;
}

// ---- acting ----

void MonkeyPlayer::Tick() {
    if (finished_) return;
    if (!GameApp::On) {
        // The update screen asks before downloading: any answer will do, the built-in content is there.
        lastDayAt_ = engine_.time();
        return;
    }
    // Goes before Check, because it updates menuSince_, which Check reads for the cleared board.
    WatchScreens();
    if (finished_) return;
    Check("between input events");
    if (finished_) return;
    // The wait holds back new gestures only; the checks above run in every frame.
    if (wait_ > 0) {
        wait_ -= Time::deltaTime();
        return;
    }
    // Mostly one gesture at a time; now and then another finger joins in.
    if (EventSystem::Current().hasQueuedInput() && !Chance(0.04)) return;
    Act();
}

// Called before the gesture is queued, so a breach it causes finds it in the list. The last six
// are kept, numbered over the whole run.
void MonkeyPlayer::Note(const std::string& gesture) {
    ++gestures_;
    recentGestures_.push_back(fmt::format("#{0} at frame {1}: {2}", gestures_, engine_.frameCount(), gesture));
    if (recentGestures_.size() > 6) recentGestures_.pop_front();
}

void MonkeyPlayer::Tap(Vector2 at, int pointer, bool twice) {
    EventSystem& input = EventSystem::Current();
    input.QueuePointerDown(at, pointer, 0);
    // Delays are in frames. The release comes after 1 to 4 and a second press after 5 to 9, so the
    // second press always follows the first release; its own release comes by frame 12 at the
    // latest.
    input.QueuePointerUp(at, pointer, Roll(1, 4));
    if (twice) {
        int gap = Roll(5, 9);
        input.QueuePointerDown(at, pointer, gap);
        input.QueuePointerUp(at, pointer, gap + Roll(1, 3));
    }
}

// Returns false when there is nothing to tap and true once a tap is queued, which does not mean
// that the button reacted: it may be disabled or covered.
bool MonkeyPlayer::TapButton(Button* b, bool twice) {
    if (!b || !b->gameObject()->activeInHierarchy()) return false;
    Rect r = b->transform().rect();
    // Stays between 20 and 80 percent of each side, away from the edges. For a button 200 wide
    // whose rect starts at -100, x lies from -60 to 60.
    Vector2 local{r.x + r.width * static_cast<float>(Roll(20, 80)) / 100,
                  r.y + r.height * static_cast<float>(Roll(20, 80)) / 100};
    Note(fmt::format("{0} on {1}{2}", twice ? "double tap" : "tap", PathOf(b->gameObject()),
                     Usable(b) ? "" : " (disabled)"));
    Tap(ScreenOf(b->transform(), local), kMouse, twice);
    return true;
}

void MonkeyPlayer::Drag(Vector2 from, Vector2 to, int frames, int pointer, const std::string& what) {
    Note(fmt::format("drag by {0} {1} over {2} frames", pointer == kMouse ? "the mouse" : "finger " + std::to_string(pointer),
                     what, frames));
    EventSystem& input = EventSystem::Current();
    input.QueuePointerDown(from, pointer, 0);
    // Now and then a pause on the way, or a wobble.
    int pause = Chance(0.2) ? Roll(1, 30) : 0;
    for (int i = 1; i <= frames; ++i) {
        // The last step, i equal to frames, lands on the target unless it wobbles by up to 15
        // either way; the release below is always at the exact target.
        Vector2 p = Vector2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(frames));
        if (Chance(0.1)) p += Vector2{static_cast<float>(Roll(-15, 15)), static_cast<float>(Roll(-15, 15))};
        // The pause is added to the steps of the second half. With 10 frames and a pause of 20,
        // steps 1 to 5 come at frames 1 to 5, steps 6 to 10 at 26 to 30 and the release at 31.
        input.QueuePointerMove(p, pointer, i + (i > frames / 2 ? pause : 0));
    }
    input.QueuePointerUp(to, pointer, frames + 1 + pause);
}

// Chooses by what is in front: a playing advert first, then any other panel, then the board, then
// the menu. The flags are gathered over all open panels before anything is decided, so the order
// of the dictionary does not matter.
void MonkeyPlayer::Act() {
    LocalRewardedVideoSdk* ads = Adverts::Local();
    if (ads && ads->IsShowing()) return ActOnAdvert();
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    bool others = false, main = false, menu = false;
    for (auto& [name, ref] : ui->UIDic) {
        UIBase* panel = ref.get();
        if (!panel || !panel->gameObject()->activeInHierarchy()) continue;
        if (dynamic_cast<MainViewPanel*>(panel) || dynamic_cast<TopViewPanel*>(panel))
            main = true;
        else if (dynamic_cast<GameSelectPanel*>(panel))
            menu = true;
        else
            others = true;
    }
    // Up to 25 frames at 60 a second, about 0.4 s, before the next gesture; a rest replaces it
    // with 10 to 90 frames.
    wait_ = static_cast<float>(Roll(0, 25)) / 60.0f;
    if (Chance(0.01)) {
        Note("back key");
        EventSystem::Current().QueueKeyPress(KeyCode::Escape);
        return;
    }
    if (Chance(0.08)) {
        wait_ = static_cast<float>(Roll(10, 90)) / 60.0f;  // a moment's rest: animations play out
        return;
    }
    if (others) return ActOnPanel();
    if (main) return ActOnBoard();
    if (menu) return ActOnMenu();
    // None of the known screens is open, so any point will do.
    auto [at, what] = AnyPoint();
    Note("tap " + what);
    Tap(at, kMouse);
}

void MonkeyPlayer::ActOnAdvert() {
    RewardedVideoAdView* view = Adverts::Local()->view();
    wait_ = static_cast<float>(Roll(10, 40)) / 60.0f;
    if (!view) return;
    // Mostly it is watched to its end; sometimes skipped, or tapped anywhere.
    if (view->finished() ? Chance(0.6) : Chance(0.05)) {
        // TapButton returns false for a button that is missing or hidden, and the close button is
        // then tried instead.
        if (!TapButton(view->finished() ? view->closeButton.get() : view->skipButton.get())) TapButton(view->closeButton);
    } else if (Chance(0.1)) {
        auto [at, what] = AnyPoint();
        Note("tap " + what + " during the advert");
        Tap(at, kMouse);
    }
}

void MonkeyPlayer::ActOnMenu() {
    GameSelectPanel* menu = nullptr;
    for (auto& [name, ref] : UIManager::Instance()->UIDic)
        if (auto* g = dynamic_cast<GameSelectPanel*>(ref.get())) menu = g;
    if (!menu) return;
    // Out of 100 turns 55 go to the start button, 25 to a random button and 20 to a random point,
    // so play usually gets under way soon.
    int r = Roll(0, 99);
    if (r < 55) {
        TapButton(menu->startBtn, Chance(0.1));
    } else if (r < 80) {
        std::vector<Button*> buttons;
        menu->gameObject()->GetComponentsInChildren<Button>(buttons);
        if (!buttons.empty()) TapButton(buttons[static_cast<size_t>(Roll(0, static_cast<int>(buttons.size()) - 1))]);
    } else {
        auto [at, what] = AnyPoint();
        Note("tap " + what + " on the menu");
        Tap(at, kMouse);
    }
}

// Finds the panel in front in two passes: the first takes any open panel besides the board, the
// top bar and the menu as a starting point, the second replaces it with any that is drawn above
// it.
void MonkeyPlayer::ActOnPanel() {
    UIManager* ui = UIManager::Instance();
    UIBase* topmost = nullptr;
    for (auto& [name, ref] : ui->UIDic) {
        UIBase* panel = ref.get();
        if (!panel || !panel->gameObject()->activeInHierarchy()) continue;
        if (dynamic_cast<MainViewPanel*>(panel) || dynamic_cast<TopViewPanel*>(panel) ||
            dynamic_cast<GameSelectPanel*>(panel))
            continue;
        topmost = panel;
    }
    if (!topmost) return;
    // The one drawn on top takes the presses: the highest layer, and the last opened within it.
    for (auto& [name, ref] : ui->UIDic) {
        UIBase* panel = ref.get();
        if (!panel || !panel->gameObject()->activeInHierarchy() || dynamic_cast<MainViewPanel*>(panel) ||
            dynamic_cast<TopViewPanel*>(panel) || dynamic_cast<GameSelectPanel*>(panel))
            continue;
        if (panel->PrefabsLayer > topmost->PrefabsLayer ||
            (panel->PrefabsLayer == topmost->PrefabsLayer &&
             panel->gameObject()->GetSiblingIndex() > topmost->gameObject()->GetSiblingIndex()))
            topmost = panel;
    }
    // Over the quit confirmation only its own buttons are pressed: a stray tap on its quit
    // button would end the run.
    bool quitting = dynamic_cast<ExitGamePanel*>(topmost) != nullptr;
    int r = quitting ? 0 : Roll(0, 99);
    if (r < 75) {
        std::vector<Button*> buttons;
        topmost->gameObject()->GetComponentsInChildren<Button>(buttons);
        // The quit confirmation's own button ends the program: that is the one press left out.
        if (auto* quit = dynamic_cast<ExitGamePanel*>(topmost))
            std::erase(buttons, quit->exitGameBtn.get());
        // Hidden buttons are taken out before the roll, so that the turn is not spent on one that
        // TapButton would refuse.
        std::erase_if(buttons, [](Button* b) { return !b->gameObject()->activeInHierarchy(); });
        if (!buttons.empty()) {
            TapButton(buttons[static_cast<size_t>(Roll(0, static_cast<int>(buttons.size()) - 1))], Chance(0.08));
            return;
        }
    }
    if (r < 90) {
        auto [at, what] = AnyPoint();
        Note("tap " + what + " over " + topmost->gameObject()->name());
        Tap(at, kMouse, Chance(0.1));
        return;
    }
    auto [from, a] = AnyPoint();
    auto [to, b] = AnyPoint();
    Drag(from, to, Roll(2, 20), kMouse, "from " + a + " to " + b + " over " + topmost->gameObject()->name());
}

// Needs the UI manager, which Act has tested. The point helpers below rely in turn on the food
// system that is tested here through main.
void MonkeyPlayer::ActOnBoard() {
    FoodItemSystem* items = Items();
    MainViewPanel* main = items ? items->uiModel->MainViewPanel.get() : nullptr;
    UIManager* ui = UIManager::Instance();
    TopViewPanel* top = nullptr;
    for (auto& [name, ref] : ui->UIDic)
        if (auto* t = dynamic_cast<TopViewPanel*>(ref.get())) top = t;
    if (!main) return;
    // Counted in thousandths: 520 go to dragging foods about, 80 to the start button, 80 to the
    // other buttons and only 12 to leaving, as that gives up the day.
    int r = Roll(0, 999);
    if (r < 520) {
        auto [from, a] = BoardSource();
        auto [to, b] = BoardTarget();
        // Some drags last just 1 to 3 frames, a flick that skips most of the way between two
        // plates.
        int frames = Chance(0.15) ? Roll(1, 3) : Roll(4, 40);
        Drag(from, to, frames, Chance(0.2) ? Roll(0, 1) : kMouse, "from " + a + " to " + b);
        return;
    }
    if (r < 600) {  // the start button, sometimes twice
        TapButton(main->startBtn, Chance(0.15));
        return;
    }
    if (r < 680) {
        Button* buttons[] = {main->shopBtn.get(), main->bagBtn.get(), main->luckStarBtn.get(),
                             top ? top->top_howtoplay.get() : nullptr};
        // The help button's entry may be null when there is no top bar; TapButton turns that down.
        TapButton(buttons[Roll(0, 3)], Chance(0.1));
        return;
    }
    if (r < 692) {  // back to the menu: the day is given up
        if (top) TapButton(top->top_return, Chance(0.2));
        return;
    }
    if (r < 760) {  // two fingers at once
        auto [from1, a1] = BoardSource();
        auto [to1, b1] = BoardTarget();
        auto [from2, a2] = BoardSource();
        auto [to2, b2] = BoardTarget();
        // Both drags begin with no delay and have their own pointer ids, so the two fingers are
        // down at the same time.
        Drag(from1, to1, Roll(6, 30), 0, "from " + a1 + " to " + b1);
        Drag(from2, to2, Roll(6, 30), 1, "from " + a2 + " to " + b2 + " (together with finger 0)");
        return;
    }
    if (r < 900) {
        auto [at, what] = Chance(0.5) ? BoardSource() : AnyPoint();
        Note(std::string(Chance(0.2) ? "double tap " : "tap ") + what);
        Tap(at, Chance(0.2) ? 0 : kMouse, Chance(0.2));
        return;
    }
    auto [from, a] = AnyPoint();
    auto [to, b] = AnyPoint();
    Drag(from, to, Roll(1, 30), kMouse, "from " + a + " to " + b);
}

// ---- points ----

std::pair<Vector2, std::string> MonkeyPlayer::AnyPoint() {
    // Points are picked in steps of a thousandth of the screen: on a width of 1080 a roll of 500
    // gives x = 540.
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    if (Chance(0.05))  // just off the screen's edge
        return {{static_cast<float>(Roll(-20, static_cast<int>(w) + 20)), Chance(0.5) ? -5.0f : h + 5}, "off the screen"};
    Vector2 p{w * static_cast<float>(Roll(0, 1000)) / 1000, h * static_cast<float>(Roll(0, 1000)) / 1000};
    return {p, fmt::format("the point ({0:.0f}, {1:.0f})", p.x, p.y)};
}

// Gives a point on a plate for a drag to start or end at, or any point on the screen when that
// plate does not exist.
std::pair<Vector2, std::string> MonkeyPlayer::PlatePoint(int plate, bool rim) {
    MainViewPanel* main = Items()->uiModel->MainViewPanel.get();
    if (!main || plate < 0 || plate >= static_cast<int>(main->slots.size()) || !main->slots[plate])
        return AnyPoint();
    const RectTransform& slot = main->slots[plate]->transform();
    if (!rim) return {ScreenOf(slot), fmt::format("the centre of plate {0}", plate)};
    Vector2 off;
    // Offsets are in the slot's own units. The corners lie about 156 from the centre, farther out
    // than the circle of 80 to 125 used otherwise, so drops land on both sides of where a plate's
    // reach ends.
    if (Chance(0.3)) {  // a corner
        off = {Chance(0.5) ? -110.0f : 110.0f, Chance(0.5) ? -110.0f : 110.0f};
    } else {
        float angle = static_cast<float>(Roll(0, 359)) * 3.14159265f / 180;
        float radius = static_cast<float>(Roll(80, 125));
        off = {radius * std::cos(angle), radius * std::sin(angle)};
    }
    return {ScreenOf(slot, off), fmt::format("the rim of plate {0} ({1:+.0f}, {2:+.0f})", plate, off.x, off.y)};
}

std::pair<Vector2, std::string> MonkeyPlayer::GapPoint() {
    MainViewPanel* main = Items()->uiModel->MainViewPanel.get();
    int a = Roll(0, 19);
    // Plates are numbered in rows of five. Plate 7 is paired with 8 or 12; plate 9 ends its row
    // and is paired with 14; plate 17 is in the last row and is paired with 18 or, going back a
    // row, 12.
    int b = Chance(0.5) && a % 5 < 4 ? a + 1 : (a + 5 < 20 ? a + 5 : a - 5);
    if (!main || b < 0 || b >= static_cast<int>(main->slots.size()) || !main->slots[a] || !main->slots[b])
        return AnyPoint();
    // Averaged on the screen, after both centres have been converted.
    Vector2 p = (ScreenOf(main->slots[a]->transform()) + ScreenOf(main->slots[b]->transform())) * 0.5f;
    return {p, fmt::format("the gap between plates {0} and {1}", a, b)};
}

std::pair<Vector2, std::string> MonkeyPlayer::TopBarPoint() {
    for (auto& [name, ref] : UIManager::Instance()->UIDic)
        if (auto* top = dynamic_cast<TopViewPanel*>(ref.get()))
            if (GameObject* bar = top->gameObject()->Find("Bar")) {
                // The point may lie anywhere on the bar, edges included. Without a top panel or
                // its bar any point on the screen is used.
                Rect r = bar->transform().rect();
                Vector2 local{r.x + r.width * static_cast<float>(Roll(0, 100)) / 100,
                              r.y + r.height * static_cast<float>(Roll(0, 100)) / 100};
                return {ScreenOf(bar->transform(), local), "the top bar"};
            }
    return AnyPoint();
}

std::pair<Vector2, std::string> MonkeyPlayer::OffBoardPoint() {
    // y grows upwards here, so 62 to 85 percent of the height is above the board and 0 to 10
    // percent below it.
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // Above the board (the customers) or below it (the buttons), or off the screen.
    switch (Roll(0, 2)) {
        case 0:
            return {{w * static_cast<float>(Roll(0, 100)) / 100, h * static_cast<float>(Roll(62, 85)) / 100},
                    "the customers' street"};
        case 1:
            return {{w * static_cast<float>(Roll(0, 100)) / 100, h * static_cast<float>(Roll(0, 10)) / 100},
                    "below the board"};
        default:
            return {{Chance(0.5) ? -30.0f : w + 30, h * static_cast<float>(Roll(0, 100)) / 100}, "off the screen"};
    }
}

std::pair<Vector2, std::string> MonkeyPlayer::BoardSource() {
    FoodItemSystem* items = Items();
    // Pieces are gathered from the board's content, and those leaving or merging are not filtered
    // out: grabbing one in mid-animation is part of the test, and the log names its condition.
    std::vector<FoodItemDrag*> pieces;
    if (MainViewPanel* main = items->uiModel->MainViewPanel.get())
        if (main->ItemContent) main->ItemContent->GetComponentsInChildren<FoodItemDrag>(pieces);
    int r = Roll(0, 99);
    // On a board without foods these rolls fall to the next line, so a plate is then picked in 85
    // of 100 turns instead of 15.
    if (r < 70 && !pieces.empty()) {
        FoodItemDrag* p = pieces[static_cast<size_t>(Roll(0, static_cast<int>(pieces.size()) - 1))];
        Vector2 off{static_cast<float>(Roll(-50, 50)), static_cast<float>(Roll(-50, 50))};
        return {ScreenOf(p->transform(), off),
                fmt::format("the food '{0}' of plate {1}{2}", p->itemName, p->currentGridIndex,
                            p->leaving ? " (leaving)" : p->merging ? " (merging)" : "")};
    }
    if (r < 85) return PlatePoint(Roll(0, 19), Chance(0.5));
    if (r < 92) return GapPoint();
    return AnyPoint();
}

// Most drops aim at plates, half of those at the rim, where it is least clear which plate should
// take the food. The rest go to foods, gaps, the top bar and places off the board, where a drop
// has to be handled as well.
std::pair<Vector2, std::string> MonkeyPlayer::BoardTarget() {
    int r = Roll(0, 99);
    if (r < 30) return PlatePoint(Roll(0, 19), false);
    if (r < 60) return PlatePoint(Roll(0, 19), true);
    if (r < 75) return BoardSource();  // another food, wherever it is now
    if (r < 83) return GapPoint();
    if (r < 90) return TopBarPoint();
    if (r < 96) return OffBoardPoint();
    return AnyPoint();
}
