/*
 * Keeps three labels in step with PlayerModel and animates the gold label when AddMoney() or
 * UpdateMoney() is called. Model changes write the labels directly through listeners; the
 * animation works on its own pair, displayedMoney (where the count stands) and targetMoney (where
 * it is heading), and settles both on the model's gold at the end. The two buttons act only when
 * MayAct() finds the main view ready.
 */
#include "ui/panels/TopViewPanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/board/FoodItemSystem.h"
#include "game/core/GameAudio.h"
#include "game/core/PlayerModel.h"
#include "game/core/UIModel.h"
#include "services/AudioDef.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/GameSelectPanel.h"
#include "ui/panels/MainViewPanel.h"

void TopViewPanel::BindFields(FieldBinder& b) {
    UIBase::BindFields(b);
    b.Field("needMoneyText", needMoneyText);
    b.Field("remainDayText", remainDayText);
    b.Field("currentMoneyText", currentMoneyText);
    b.Field("top_return", top_return);
    b.Field("top_howtoplay", top_howtoplay);
}

void TopViewPanel::OnCreate() {
    playerModel = GetModel<PlayerModel>();
    if (playerModel) {
        goldHandle = playerModel->PlayerGold.RegisterWithInitValue([this](int v) { OnPlayerGoldChange(v); });
        targetHandle =
            playerModel->TargetGold.RegisterWithInitValue([this](int v) { OnTargetGoldChange(v); });
        roundsHandle =
            playerModel->RemainingRounds.RegisterWithInitValue([this](int v) { OnRemainingRoundsChange(v); });
    }
    if (top_return) top_return->onClick.AddListener([this] { Ontop_return(); });
    if (top_howtoplay) top_howtoplay->onClick.AddListener([this] { Ontop_howtoplay(); });
    uiModel = GetModel<UIModel>();
    foodItemSystem = GetSystem<FoodItemSystem>();
    if (uiModel) uiModel->TopViewPanel = this;
}

// The listeners capture this, so they must be gone before the panel is.
void TopViewPanel::OnDestroy() {
    goldHandle.UnRegister();
    targetHandle.UnRegister();
    roundsHandle.UnRegister();
}

// A gain leaves displayedMoney alone, so that the count can still start from the old amount; a
// drop moves both values at once. With 100 displayed, gold of 130 keeps 100 as the start, while
// gold of 80 sets both to 80.
void TopViewPanel::OnPlayerGoldChange(int v) {
    if (currentMoneyText) currentMoneyText->SetText(std::to_string(v));
    if (v < displayedMoney) displayedMoney = targetMoney = v;
}

void TopViewPanel::OnTargetGoldChange(int v) {
    if (needMoneyText) needMoneyText->SetText(std::to_string(v));
}

void TopViewPanel::OnRemainingRoundsChange(int v) {
    if (remainDayText) remainDayText->SetText(std::to_string(v));
}

void TopViewPanel::DoOpen(std::any data) {
    UIBase::DoOpen(std::move(data));
    if (Text* t = currentMoneyText.get()) {
        // The resting look, which every pulse starts from and returns to.
        baseScale = t->transform().localScale();
        baseColor = t->color();
    }
    if (!playerModel) return;
    if (needMoneyText) needMoneyText->SetText(std::to_string(playerModel->TargetGold.Value()));
    if (remainDayText) remainDayText->SetText(std::to_string(playerModel->RemainingRounds.Value()));
    if (currentMoneyText) currentMoneyText->SetText(std::to_string(playerModel->PlayerGold.Value()));
    displayedMoney = targetMoney = playerModel->PlayerGold.Value();
}

// Adds to the target, not to the displayed amount, so gains that overlap add up: from 100, gains
// of 10 and then 20 head for 130 even if the first count is cut short.
void TopViewPanel::AddMoney(int amount) {
    targetMoney += amount;
    RestartCounter();
}

void TopViewPanel::UpdateMoney(int newMoney) {
    targetMoney = newMoney;
    RestartCounter();
}

void TopViewPanel::RestartCounter() {
    if (moneyAnimCoroutine) StopRoutine(moneyAnimCoroutine);
    moneyAnimCoroutine = {};
    // On an inactive panel no count starts; targetMoney keeps the new amount and the handle stays
    // empty.
    if (!isActiveAndEnabled()) return;
    moneyAnimCoroutine = StartRoutine(MoneyChangeAnimation());
}

Routine TopViewPanel::MoneyChangeAnimation() {
    constexpr float duration = 0.2f;
    int startMoney = displayedMoney;
    // Green for a rise, red for a fall or no change.
    Color pulseColor = startMoney < targetMoney ? Color{0, 1, 0, 1} : Color{1, 0, 0, 1};
    Vector3 pulseScale = baseScale * 1.3f;
    float elapsed = 0;
    // A count stopped halfway leaves the label tinted and enlarged, so the resting look is
    // restored first.
    if (Text* t = currentMoneyText.get()) {
        t->transform().SetLocalScale(baseScale);
        t->SetColor(baseColor);
    }
    while (elapsed < duration) {
        elapsed += Time::deltaTime();
        float t = elapsed / duration;
        float T = std::clamp(t, 0.0f, 1.0f);
        // targetMoney is read afresh each frame, so a drop in gold during the count redirects it.
        // From 100 to 130, half the time gives 115. T is clamped because the last frame usually
        // overshoots the duration.
        float value = static_cast<float>(startMoney) + T * static_cast<float>(targetMoney - startMoney);
        displayedMoney = static_cast<int>(std::nearbyintf(value));
        if (Text* text = currentMoneyText.get()) {
            text->SetText(std::to_string(displayedMoney));
            // The first half swells towards the pulse look, the second half fades back from it.
            if (t < 0.5f) {
                float k = std::clamp(2 * t, 0.0f, 1.0f);
                text->SetColor(Color::Lerp(baseColor, pulseColor, k));
                text->transform().SetLocalScale(Vector3::Lerp(baseScale, pulseScale, k));
            } else {
                float k = std::clamp(2 * (t - 0.5f), 0.0f, 1.0f);
                text->SetColor(Color::Lerp(pulseColor, baseColor, k));
                text->transform().SetLocalScale(Vector3::Lerp(pulseScale, baseScale, k));
            }
        }
        co_await NextFrame{};
    }
    // The model has the last word: whatever the gains added up to, the count ends on the actual
    // gold.
    int gold = playerModel ? playerModel->PlayerGold.Value() : targetMoney;
    displayedMoney = targetMoney = gold;
    if (Text* text = currentMoneyText.get()) {
        text->SetText(std::to_string(gold));
        text->SetColor(baseColor);
        text->transform().SetLocalScale(baseScale);
    }
    // IsCounting() reads this handle, so emptying it marks the count as finished.
    moneyAnimCoroutine = {};
}

void TopViewPanel::UpdateRemainDay(int remainDay) {
    if (remainDayText) remainDayText->SetText(std::to_string(remainDay));
    if (remainDay == 1) GameAudio::PlayEffect(AudioDef::FxSound::limin1day, playerModel);
}

bool TopViewPanel::MayAct() const {
    // With no main view registered, nothing blocks the buttons.
    MainViewPanel* main = uiModel ? uiModel->MainViewPanel.get() : nullptr;
    if (main && !main->CanOperate()) {
        Log::Info("[TopViewPanel] 当前不可操作，请等待动画完成");
        return false;
    }
    return true;
}

// Also reached from the back key. The board's objects are recycled before the panels are swapped,
// and after this panel's own removal only the local ui is used.
void TopViewPanel::Ontop_return() {
    if (!MayAct()) return;
    if (foodItemSystem) foodItemSystem->RecycleAllObjects();
    if (UIManager* ui = UIManager::Instance()) {
        ui->ShowUI<GameSelectPanel>();
        ui->RemoveUI<TopViewPanel>();
        ui->RemoveUI<MainViewPanel>();
    }
}

void TopViewPanel::Ontop_howtoplay() {
    if (!MayAct()) return;
    if (UIManager* ui = UIManager::Instance()) ui->ShowUIByName("HowToPlayTipPanel");
}
