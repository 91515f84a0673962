/*
 * Runs the board's main view: it opens the bag, shop and luck star panels, starts the day's
 * settlement and shows the locks, the star count and the day's result. Control passes to the state
 * machine held by foodItemSystem: opening the view enters GameShowAniState, and the start button
 * moves on to GameSettlementState. SetCanOperate switches dragging, food hits and buttons
 * together, and CanOperate narrows that further while the board animates. Slots, locks and grids
 * share one index, so PlayerModel's unlocked grids decide both which locks show and which slots
 * take hits.
 */
#include "ui/panels/MainViewPanel.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UITweens.h"
#include "game/board/FoodItemDrag.h"
#include "game/board/FoodItemSystem.h"
#include "game/board/NpcStateAnime.h"
#include "game/board/SlotItem.h"
#include "game/core/GameAudio.h"
#include "game/core/PlayerModel.h"
#include "game/core/UIModel.h"
#include "services/AudioDef.h"
#include "services/AudioManager.h"
#include "services/Timer.h"
#include "ui/framework/UIAnimator.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/BagPanel.h"
#include "ui/panels/FoodShopPanel.h"
#include "ui/panels/GetLuckStarPanel.h"

void MainViewPanel::BindFields(FieldBinder& b) {
    UIBase::BindFields(b);
    b.Field("luckStarCntText", luckStarCntText);
    b.Field("dayResultText", dayResultText);
    b.Field("ItemContent", ItemContent);
    b.Field("MergeHitBg", MergeHitBg);
    b.Field("LockHitBg", LockHitBg);
    b.Field("bagBtn", bagBtn);
    b.Field("startBtn", startBtn);
    b.Field("luckStarBtn", luckStarBtn);
    b.Field("shopBtn", shopBtn);
    b.Field("npc", npc);
    b.Field("uiAnimator", uiAnimator);
    b.Field("slots", slots);
}

void MainViewPanel::OnCreate() {
    uiModel = GetModel<UIModel>();
    foodItemSystem = GetSystem<FoodItemSystem>();
    playerModel = GetModel<PlayerModel>();
    if (bagBtn) bagBtn->onClick.AddListener([this] { OnBagBtn(); });
    if (shopBtn) shopBtn->onClick.AddListener([this] { OnShopBtn(); });
    if (startBtn) startBtn->onClick.AddListener([this] { OnStartBtn(); });
    if (luckStarBtn) luckStarBtn->onClick.AddListener([this] { OnLuckStarBtn(); });
    // The callback captures this, so the handle is kept for OnDestroy to unregister.
    if (playerModel)
        luckStarHandle = playerModel->LuckStar.RegisterWithInitValue([this](int n) { OnLuckStarChanged(n); });
    // Rest poses are recorded before an unlock animation can move the locks. A null lock still
    // gets an entry, which keeps lockRest aligned with LockHitBg by index.
    for (auto& lock : LockHitBg)
        lockRest.emplace_back(lock ? lock->transform().localPosition() : Vector3{},
                              lock ? lock->transform().localScale() : Vector3{1, 1, 1});
}

void MainViewPanel::OnDestroy() {
    luckStarHandle.UnRegister();
}

void MainViewPanel::OnLuckStarChanged(int n) {
    if (luckStarCntText) luckStarCntText->SetText(std::to_string(n));
}

void MainViewPanel::DoOpen(std::any data) {
    UIBase::DoOpen(std::move(data));
    if (playerModel && playerModel->isFirstPlayHowToPlayAnime.Value()) {
        playerModel->isFirstPlayHowToPlayAnime.SetValue(false);
        if (UIManager* ui = UIManager::Instance()) ui->ShowUIByName("HowToPlayAnimePanel");
        playerModel->SavePlayerData();
    }
    GameAudio::PlayMusic(AudioDef::Music::Main2, playerModel);
    if (uiAnimator) uiAnimator->PlayEnter(nullptr);
    // Published before the transition below, so the state entered there can already reach this
    // view.
    if (uiModel) uiModel->MainViewPanel = this;
    RefreshLockDisplay();
    // A reopened view still has the switch of its last day; the show must not be interrupted.
    SetCanOperate(false);
    if (foodItemSystem && foodItemSystem->fsmManager)
        foodItemSystem->fsmManager->Transition("GameShowAniState");
}

void MainViewPanel::DoClose() {
    UIBase::DoClose();
    if (AudioManager* audio = AudioManager::Instance()) audio->StopAudioByName(AudioDef::Music::Main2);
}

// Keeps the panel's flag, the static drag flag and the food raycasts in step; writing canOperate
// alone would leave foods draggable while the buttons are off.
void MainViewPanel::SetCanOperate(bool value) {
    canOperate = value;
    FoodItemDrag::CanDrag = value;
    if (foodItemSystem) foodItemSystem->SetAllFoodRaycastEnabled(value);
    RefreshControls();
}

// The result also changes when the board starts or stops animating, without a call to
// SetCanOperate; the buttons follow only when RefreshControls runs again.
bool MainViewPanel::CanOperate() const {
    return canOperate && !(foodItemSystem && foodItemSystem->IsBoardAnimating());
}

void MainViewPanel::RefreshControls() {
    bool on = CanOperate();
    for (Button* b : {startBtn.get(), bagBtn.get(), shopBtn.get(), luckStarBtn.get()})
        if (b) b->SetInteractable(on);
}

void MainViewPanel::OnStartBtn() {
    if (!CanOperate()) {
        Log::Info("[MainViewPanel] 当前不可操作，请等待准备完成");
        return;
    }
    if (!foodItemSystem || !foodItemSystem->fsmManager) return;
    // The day can be settled from this state alone; in other states the click has no effect. Input
    // is locked before the transition, so no food can be dragged once settlement begins.
    if (foodItemSystem->fsmManager->CurrentNodeName() == "GameMoveFoodState") {
        SetCanOperate(false);
        foodItemSystem->fsmManager->Transition("GameSettlementState");
    }
}

void MainViewPanel::OnBagBtn() {
    if (UIManager* ui = UIManager::Instance()) ui->ShowUIByName("BagPanel", BagPanelData{});
}

void MainViewPanel::OnShopBtn() {
    UIManager* ui = UIManager::Instance();
    // On the first visit both panels are requested, the introduction before the shop.
    if (playerModel && playerModel->IsFirstPlayShopAnime.Value()) {
        playerModel->IsFirstPlayShopAnime.SetValue(false);
        if (ui) ui->ShowUIByName("ShopAnimePanel");
        playerModel->SavePlayerData();
    }
    if (ui) ui->ShowUIByName("FoodShopPanel", FoodShopPanelData{});
}

void MainViewPanel::OnLuckStarBtn() {
    GameAudio::PlayEffect(AudioDef::FxSound::tap, playerModel);
    if (UIManager* ui = UIManager::Instance()) ui->ShowUIByName("GetLuckStarPanel", GetLuckStarPanelData{});
}

// The slot's position in the list is its grid number. A locked slot's graphic stops being a
// raycast target, so pointer hits pass it by.
void MainViewPanel::UpdateSlotTargets() {
    if (!playerModel) return;
    for (size_t i = 0; i < slots.size(); ++i)
        if (SlotItem* slot = slots[i].get())
            if (Graphic* g = slot->GetComponent<Graphic>())
                g->SetRaycastTarget(playerModel->IsGridUnlocked(static_cast<int>(i)));
}

void MainViewPanel::RefreshLockDisplay() {
    UpdateSlotTargets();
    if (LockHitBg.empty() || !playerModel) return;
    const std::vector<int>& unlocked = playerModel->GetUnlockedGrids();
    for (size_t i = 0; i < LockHitBg.size(); ++i)
        if (GameObject* lock = LockHitBg[i].get()) {
            // With grids 0, 1 and 4 unlocked out of six, locks 2, 3 and 5 stay visible.
            bool locked = std::find(unlocked.begin(), unlocked.end(), static_cast<int>(i)) == unlocked.end();
            // An unlock animation that was cut short can leave a lock shifted, scaled or faded, so
            // one shown again returns to its recorded pose. A lock still tweening is skipped,
            // because the sequence owns its pose.
            if (locked && i < lockRest.size() && !Tweens::IsTweening(lock)) {
                lock->transform().SetLocalPosition(lockRest[i].first);
                lock->transform().SetLocalScale(lockRest[i].second);
                if (CanvasGroup* group = lock->GetComponent<CanvasGroup>()) group->SetAlpha(1);
            }
            lock->SetActive(locked);
        }
    std::string list;
    for (size_t i = 0; i < unlocked.size(); ++i) {
        if (i) list += ',';
        list += std::to_string(unlocked[i]);
    }
    Log::Info("[MainViewPanel] 刷新锁显示: 已解锁格子 [" + list + "]");
}

// Runs onComplete on either path, so a caller can chain its next step on it: after the animation
// if the grid was newly unlocked, at once if UnlockGrid refused. The slot takes hits before the
// animation ends.
void MainViewPanel::UnlockGridWithAnimation(int gridIndex, std::function<void()> onComplete) {
    if (playerModel && playerModel->UnlockGrid(gridIndex)) {
        UpdateSlotTargets();
        PlayUnlockGridAnimation(gridIndex, std::move(onComplete));
    } else if (onComplete) {
        onComplete();
    }
}

void MainViewPanel::PlayUnlockGridAnimation(int gridIndex, std::function<void()> onComplete) {
    GameObject* lock = gridIndex >= 0 && gridIndex < static_cast<int>(LockHitBg.size())
                           ? LockHitBg[gridIndex].get()
                           : nullptr;
    // An index outside the list, such as -1, or a lock already hidden has nothing to animate, but
    // the caller still gets its callback.
    if (!lock || !lock->activeSelf()) {
        if (onComplete) onComplete();
        return;
    }
    CanvasGroup* group = lock->GetOrAddComponent<CanvasGroup>();
    group->SetAlpha(1);
    Vector3 restPosition = lock->transform().localPosition();
    Vector3 restScale = lock->transform().localScale();
    Ref<GameObject> overlay = lock;
    Ref<CanvasGroup> groupRef = group;
    // The lock shakes for 0.5 s while growing to 1.2 times its size in the first 0.3 s; from 0.5 s
    // to 0.8 s it fades out and shrinks to half. SetTarget ties the sequence to the lock, the
    // object RefreshLockDisplay asks IsTweening about.
    Tweens::NewSequence()
        .Insert(0, ShakePosition(lock, 0.5f, Vector3{15, 5, 0}, 20, 90, false, true))
        .Insert(0, Scale(lock, restScale * 1.2f, 0.3f))
        .Insert(0.5f, Fade(group, 0, 0.3f))
        .Insert(0.5f, Scale(lock, restScale * 0.5f, 0.3f))
        .SetTarget(lock)
        .OnComplete(
            [overlay, groupRef, restPosition, restScale, gridIndex, onComplete = std::move(onComplete)] {
                // Hidden before its pose and alpha are restored, so the full-size lock does not
                // flash up again.
                if (GameObject* o = overlay.get()) {
                    o->SetActive(false);
                    o->transform().SetLocalPosition(restPosition);
                    o->transform().SetLocalScale(restScale);
                }
                if (groupRef) groupRef->SetAlpha(1);
                Log::Info("[MainViewPanel] 格子 {0} 解锁动画完成", gridIndex);
                if (onComplete) onComplete();
            });
}

void MainViewPanel::ShowDayResult(int earned, int missing) {
    Text* text = dayResultText.get();
    // The text's parent is the whole line, and it is this parent that is moved, shown and hidden.
    GameObject* line = text ? text->gameObject()->parent() : nullptr;
    if (!line) return;
    text->SetText(fmt::format("今日收入 {0} 金币，距房租还差 {1}", earned, missing));
    // Above the offer or the rent panels that open at once; the line lets every touch through.
    UIManager* ui = UIManager::Instance();
    if (GameObject* top = ui ? ui->LayerContainer(UILayer::Layer::TopLayer2) : nullptr) line->SetParent(top, false);
    line->SetActive(true);
    // Numbers each showing so that an older timer cannot hide a newer result. Shown at 0 s and
    // again at 1 s, the first timer fires at 2 s holding 1 against a counter of 2 and returns; the
    // second hides the line at 3 s.
    ++dayResultShown_;
    int shown = dayResultShown_;
    Ref<MainViewPanel> self = this;
    Ref<GameObject> lineRef = line;
    Timer::StartSecondsTimer(2.0f, [self, lineRef, shown] {
        MainViewPanel* panel = self.get();
        GameObject* l = lineRef.get();
        if (!l || (panel && panel->dayResultShown_ != shown)) return;
        l->SetActive(false);
        // Brings the line back under the panel from the top layer; if the panel is gone, the line
        // is just hidden.
        if (panel) l->SetParent(panel->gameObject(), false);
    });
}
