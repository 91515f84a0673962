/*
 * Runs the choice of a food between two days. DoOpen takes the offer from its record, OnSelectFood
 * marks a slot and OnConfirm puts that food into the bag. Confirming, skipping and an empty offer
 * all meet in CloseAndContinue, which removes the panel, unlocks a plate if one is due and starts
 * the next day. An advert's reward replaces the offer through a routine that fades it out and in.
 * The flags isRefreshing and isSelected decide which clicks count meanwhile.
 */
#include "ui/panels/SelectItemPanel.h"

#include "engine/assets/Sprite.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/board/FoodItemSprite.h"
#include "game/board/FoodItemSystem.h"
#include "game/core/GameAudio.h"
#include "game/core/PlayerModel.h"
#include "game/core/UIModel.h"
#include "services/AudioDef.h"
#include "services/PlayAds.h"
#include "ui/framework/UIAnimator.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/MainViewPanel.h"

void SelectItemPanel::BindFields(FieldBinder& b) {
    UIBase::BindFields(b);
    static const char* const items[] = {"foodItem1", "foodItem2", "foodItem3"};
    static const char* const sprites[] = {"foodSprite1", "foodSprite2", "foodSprite3"};
    static const char* const names[] = {"foodName1", "foodName2", "foodName3"};
    static const char* const descs[] = {"foodDesc1", "foodDesc2", "foodDesc3"};
    static const char* const rarities[] = {"foodRarity1", "foodRarity2", "foodRarity3"};
    static const char* const buttons[] = {"selectBtn1", "selectBtn2", "selectBtn3"};
    static const char* const marks[] = {"selectMark1", "selectMark2", "selectMark3"};
    // Each name table holds kSlots entries; raising kSlots without adding names would read past
    // their ends.
    for (int i = 0; i < kSlots; ++i) {
        b.Field(items[i], foodItem[i]);
        b.Field(sprites[i], foodSprite[i]);
        b.Field(names[i], foodName[i]);
        b.Field(descs[i], foodDesc[i]);
        b.Field(rarities[i], foodRarity[i]);
        b.Field(buttons[i], selectBtn[i]);
        b.Field(marks[i], selectMark[i]);
    }
    b.Field("skipBtn", skipBtn);
    b.Field("refreshBtn", refreshBtn);
    b.Field("confirmBtn", confirmBtn);
    b.Field("bagBtn", bagBtn);
    b.Field("foodContainer", foodContainer);
    b.Field("uiAnimator", uiAnimator);
}

void SelectItemPanel::OnCreate() {
    foodItemSystem = GetSystem<FoodItemSystem>();
    playerModel = GetModel<PlayerModel>();
    uiModel = GetModel<UIModel>();
    for (int i = 0; i < kSlots; ++i)
        if (selectBtn[i]) selectBtn[i]->onClick.AddListener([this, i] { OnSelectFood(i); });
    if (skipBtn) skipBtn->onClick.AddListener([this] { OnSkip(); });
    if (refreshBtn) refreshBtn->onClick.AddListener([this] { OnRefresh(); });
    if (confirmBtn) confirmBtn->onClick.AddListener([this] { OnConfirm(); });
    if (bagBtn) bagBtn->onClick.AddListener([this] { OnOpenBag(); });
}

// A level outside 1 to 3, such as 0 or 4, gets the default text instead of failing.
std::string SelectItemPanel::GetRarityText(int rarityLV) {
    switch (rarityLV) {
        case 1:
            return "普通";
        case 2:
            return "良好";
        case 3:
            return "优秀";
        default:
            return "未知";
    }
}

// Takes one of two ways. With foods in the record, the choice left from the last opening is
// cleared and the offer is shown. With an empty offer or no record, the panel closes itself at
// once, so that the game goes on to the next day; a plate unlock asked for by the record is still
// carried out.
void SelectItemPanel::DoOpen(std::any data) {
    UIBase::DoOpen(std::move(data));
    ShowOfferOpaque();
    if (uiAnimator) uiAnimator->PlayEnter(nullptr);
    GameAudio::PlayEffect(AudioDef::FxSound::selectpanel, playerModel);
    const SelectItemPanelData* d = PanelDataAs<SelectItemPanelData>();
    if (d && !d->selectableFoods.empty()) {
        currentFoods = d->selectableFoods;
        isRefreshing = false;
        isSelected = false;
        shouldUnlockGrid = d->shouldUnlockGrid;
        selectedIndex = -1;
        UpdateConfirmButtonState();
        DisplayFoods();
        return;
    }
    Log::Info("[SelectItemPanel] 没有可选食物，跳过选择界面");
    shouldUnlockGrid = d ? d->shouldUnlockGrid : false;
    CloseAndContinue();
}

void SelectItemPanel::DoClose() {
    UIBase::DoClose();
    // A refresh cut short by closing (its routine ends with the panel) must not leave the pooled
    // panel's offer faded for its next opening.
    ShowOfferOpaque();
}

// Brings the offer to a known state from any point of a refresh. A stopped routine never reaches
// its own last lines, so the handle, isRefreshing and the alpha are put right here. Without a
// CanvasGroup nothing was faded, and none is added.
void SelectItemPanel::ShowOfferOpaque() {
    if (refreshRoutine) StopRoutine(refreshRoutine);
    refreshRoutine = {};
    isRefreshing = false;
    if (CanvasGroup* group = foodContainer ? foodContainer->GetComponent<CanvasGroup>() : nullptr)
        group->SetAlpha(1);
}

void SelectItemPanel::UpdateConfirmButtonState() {
    if (confirmBtn) confirmBtn->SetInteractable(selectedIndex >= 0);
}

void SelectItemPanel::DisplayFoods() {
    // Every slot is hidden first, so an offer of two foods leaves the third slot empty instead of
    // showing an old one. Foods beyond the third are not shown.
    for (int i = 0; i < kSlots; ++i) {
        if (foodItem[i]) foodItem[i]->SetActive(false);
        if (selectMark[i]) selectMark[i]->SetActive(false);
    }
    for (int i = 0; i < kSlots && i < static_cast<int>(currentFoods.size()); ++i)
        DisplayFoodItem(i, currentFoods[i]);
}

void SelectItemPanel::DisplayFoodItem(int i, const SelectableFoodData& food) {
    if (!foodItem[i]) return;
    foodItem[i]->SetActive(true);
    // Template ids count from 1 and the pictures from 0: template 1 shows picture 0.
    if (foodSprite[i]) foodSprite[i]->SetSprite(food.templateId - 1);
    if (foodName[i]) foodName[i]->SetText(food.itemName);
    if (foodDesc[i]) foodDesc[i]->SetText(food.itemDesc);
    if (Text* rarity = foodRarity[i].get()) {
        rarity->SetText(GetRarityText(food.rarityLV));
        // The tag behind the text takes the rarity's colour.
        GameObject* tag = rarity->gameObject()->parent();
        Image* tagImage = tag ? tag->GetComponent<Image>() : nullptr;
        // Rarity 2 loads "tag_rarity_2". If there is no such sprite, the tag keeps the picture it
        // had.
        const Sprite* colour = Sprites::TryLoad("tag_rarity_" + std::to_string(food.rarityLV));
        if (tagImage && colour) tagImage->SetSprite(colour);
    }
}

void SelectItemPanel::ShowSelectMark(int i) {
    for (int k = 0; k < kSlots; ++k)
        if (selectMark[k]) selectMark[k]->SetActive(k == i);
}

void SelectItemPanel::OnSelectFood(int i) {
    // The index comes from the button listeners and is 0 to 2, so only the upper end needs a test:
    // with two foods, slot 2 is ignored.
    if (isRefreshing || isSelected || i >= static_cast<int>(currentFoods.size())) return;
    selectedIndex = i;
    ShowSelectMark(i);
    UpdateConfirmButtonState();
}

void SelectItemPanel::OnConfirm() {
    if (isRefreshing || isSelected) return;
    if (selectedIndex >= 0 && selectedIndex < static_cast<int>(currentFoods.size())) {
        // Set before the food is added, so that another click during the exit animation cannot add
        // it a second time.
        isSelected = true;
        const SelectableFoodData& food = currentFoods[selectedIndex];
        Log::Info("[SelectItemPanel] 确认选择食物: " + food.itemName);
        if (foodItemSystem) foodItemSystem->AddFoodToBag(food.templateId);
        CloseAndContinue();
        return;
    }
    Log::Info("[SelectItemPanel] 请先选择一个食物");
}

void SelectItemPanel::OnSkip() {
    // Skipping is allowed during a refresh; closing the panel ends the fade.
    if (isSelected) return;
    Log::Info("[SelectItemPanel] 跳过选择");
    CloseAndContinue();
}

void SelectItemPanel::OnOpenBag() {
    if (isRefreshing) return;
    Log::Info("[SelectItemPanel] 打开背包");
    if (UIManager* ui = UIManager::Instance()) ui->ShowUIByName("BagPanel");
}

void SelectItemPanel::OnRefresh() {
    // Nothing is locked while the advert is requested. isRefreshing goes up only with the reward,
    // so a request that is never answered leaves the panel usable.
    if (isRefreshing || isSelected) return;
    Log::Info("[SelectItemPanel] 看广告刷新食物");
    Ref<SelectItemPanel> self = this;
    PlayAds::PlayAutoLoadAdPlacementID(RewardType::LuckStar, [self](RewardType) {
        if (self) self->OnRefreshRewarded();
    });
}

void SelectItemPanel::OnRefreshRewarded() {
    // The panel may have been closed while the advert ran; the reward then changes nothing.
    if (!isActiveAndEnabled()) return;
    // Set before the routine starts, so that marking and confirming are ignored from its first
    // frame on.
    isRefreshing = true;
    refreshRoutine = StartRoutine(RefreshWithAnimation());
}

// Fades the offer out over 0.2 seconds, exchanges the foods while they are invisible and fades
// back in. After 0.05 seconds the alpha is 1 - 0.05 / 0.2 = 0.75. The last step can overshoot, as
// 0.21 seconds gives -0.05, so the exact end value is set after each loop.
Routine SelectItemPanel::RefreshWithAnimation() {
    constexpr float fadeTime = 0.2f;
    CanvasGroup* group = foodContainer ? foodContainer->GetOrAddComponent<CanvasGroup>() : nullptr;
    // The component can be destroyed between two frames, so each access after a wait goes through
    // the Ref. The plain pointer is later only compared with null.
    Ref<CanvasGroup> groupRef = group;
    if (group) {
        float elapsed = 0;
        while (elapsed < fadeTime) {
            elapsed += Time::deltaTime();
            if (groupRef) groupRef->SetAlpha(1 - elapsed / fadeTime);
            co_await NextFrame{};
        }
        if (groupRef) groupRef->SetAlpha(0);
    }
    std::vector<SelectableFoodData> offer =
        foodItemSystem ? foodItemSystem->GetSelectableFoodItems(3) : std::vector<SelectableFoodData>{};
    // With nothing new to offer, the old foods and the player's mark stay and are faded back in.
    if (offer.empty()) {
        Log::Info("[SelectItemPanel] 刷新后没有可选食物");
    } else {
        currentFoods = std::move(offer);
        // The index belonged to the old list. Cleared, it also disables the confirm button until a
        // new food is marked.
        selectedIndex = -1;
        UpdateConfirmButtonState();
        DisplayFoods();
    }
    // Without a container there is no fade: the foods were exchanged at once, and the refresh ends
    // here.
    if (!group) {
        isRefreshing = false;
        refreshRoutine = {};
        co_return;
    }
    float elapsed = 0;
    while (elapsed < fadeTime) {
        elapsed += Time::deltaTime();
        if (groupRef) groupRef->SetAlpha(elapsed / fadeTime);
        co_await NextFrame{};
    }
    if (groupRef) groupRef->SetAlpha(1);
    // Lowered only after the fade in, so that no food can be marked while the offer is still half
    // visible.
    isRefreshing = false;
    refreshRoutine = {};
}

// Plays the exit, removes the panel and then goes on to the next day, either directly or after a
// plate's unlock animation. The panel is still used after its removal, for the unlock and the
// transition, so the object has to outlive it.
void SelectItemPanel::CloseAndContinue() {
    Ref<SelectItemPanel> self = this;
    auto finish = [self] {
        SelectItemPanel* panel = self.get();
        if (!panel) return;
        bool unlock = panel->shouldUnlockGrid;
        PlayerModel* player = panel->playerModel;
        if (UIManager* ui = UIManager::Instance()) ui->RemoveUI<SelectItemPanel>();
        // The call stands last in the condition so that it runs only when the record asked for an
        // unlock.
        if (unlock && player && player->AddRentPaidAndCheckUnlock())
            panel->TryUnlockNextGrid([self] {
                if (self) self->StartNextDay();
            });
        else
            panel->StartNextDay();
    };
    PlayExitThen(uiAnimator, std::move(finish));
}

// Unlocks the locked plate with the lowest index: with plates 0 to 5 open, it is plate 6. Every
// path has to pass on onComplete, because the next day starts from it; a path that dropped it
// would leave the game between two days.
void SelectItemPanel::TryUnlockNextGrid(std::function<void()> onComplete) {
    if (!playerModel || playerModel->IsAllGridsUnlocked()) {
        Log::Info("[SelectItemPanel] 所有格子都已解锁");
        if (onComplete) onComplete();
        return;
    }
    for (int plate = 0; plate < 20; ++plate) {
        if (playerModel->IsGridUnlocked(plate)) continue;
        MainViewPanel* main = uiModel ? uiModel->MainViewPanel.get() : nullptr;
        // Leaves the loop instead of the method, so that onComplete still runs below when there is
        // no board to animate. No plate is unlocked then.
        if (!main) break;
        Log::Info("[SelectItemPanel] 解锁格子: {0}", plate);
        // The callback is moved away here, so the method must return before the call at its end.
        main->UnlockGridWithAnimation(plate, std::move(onComplete));
        return;
    }
    if (onComplete) onComplete();
}

void SelectItemPanel::StartNextDay() {
    // Looks the system up again if OnCreate found none.
    FoodItemSystem* items = foodItemSystem ? foodItemSystem : GetSystem<FoodItemSystem>();
    if (items && items->fsmManager) items->fsmManager->Transition("GameShowAniState");
}
