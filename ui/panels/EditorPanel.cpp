/*
 * Lets the player flip three switches that live in the player model, not in the panel. Each switch
 * handler flips the flag, updates its mark and saves the player data; the music handler then also
 * starts or stops audio. DoOpen reads the flags again, so the marks match the model at each
 * opening.
 */
#include "ui/panels/EditorPanel.h"

#include "engine/core/GameObject.h"
#include "game/core/PlayerModel.h"
#include "services/AudioDef.h"
#include "services/AudioManager.h"
#include "ui/framework/UIAnimator.h"
#include "ui/framework/UIManager.h"

namespace {
// Accepts null, so a template may leave out a mark. It switches the whole object, not just the
// image component.
void ShowMark(Image* mark, bool on) {
    if (mark) mark->gameObject()->SetActive(on);
}
}  // namespace

void EditorPanel::BindFields(FieldBinder& b) {
    UIBase::BindFields(b);
    b.Field("musicBtn", musicBtn);
    b.Field("soundBtn", soundBtn);
    b.Field("closeBtn", closeBtn);
    b.Field("uIAnimator", uIAnimator);
    b.Field("ima_sound", ima_sound);
    b.Field("ima_music", ima_music);
    b.Field("fastBtn", fastBtn);
    b.Field("ima_fast", ima_fast);
}

void EditorPanel::OnCreate() {
    playerModel = GetModel<PlayerModel>();
    if (musicBtn) musicBtn->onClick.AddListener([this] { OnmusicBtn(); });
    if (soundBtn) soundBtn->onClick.AddListener([this] { OnsoundBtn(); });
    if (closeBtn) closeBtn->onClick.AddListener([this] { OncloseBtn(); });
    if (fastBtn) fastBtn->onClick.AddListener([this] { OnfastBtn(); });
}

void EditorPanel::DoOpen(std::any data) {
    UIBase::DoOpen(std::move(data));
    // OncloseBtn disables the button, so a panel that is opened again has to enable it.
    if (closeBtn) closeBtn->SetInteractable(true);
    if (uIAnimator) uIAnimator->PlayEnter(nullptr);
    // Without a player model the three marks show as off.
    ShowMark(ima_sound.get(), playerModel && playerModel->soundSwitch);
    ShowMark(ima_music.get(), playerModel && playerModel->musicSwitch);
    ShowMark(ima_fast.get(), playerModel && playerModel->fastSettlement);
}

void EditorPanel::OnmusicBtn() {
    if (!playerModel) return;
    playerModel->musicSwitch = !playerModel->musicSwitch;
    ShowMark(ima_music.get(), playerModel->musicSwitch);
    // Saved after the flip, so the new value is stored, and before the audio lookup, so the choice
    // is kept even when there is no audio manager.
    playerModel->SavePlayerData();
    AudioManager* audio = AudioManager::Instance();
    if (!audio) return;
    if (playerModel->musicSwitch)
        audio->PlayAudioByName(AudioDef::Music::Main1, true, 1, true);
    else
        audio->StopAllAudio();
}

// Unlike the music switch, this touches no audio: a sound that is already playing is left alone.
void EditorPanel::OnsoundBtn() {
    if (!playerModel) return;
    playerModel->soundSwitch = !playerModel->soundSwitch;
    ShowMark(ima_sound.get(), playerModel->soundSwitch);
    playerModel->SavePlayerData();
}

void EditorPanel::OnfastBtn() {
    if (!playerModel) return;
    playerModel->fastSettlement = !playerModel->fastSettlement;
    ShowMark(ima_fast.get(), playerModel->fastSettlement);
    playerModel->SavePlayerData();
}

void EditorPanel::OncloseBtn() {
    // Disabled before the exit starts, so a second tap cannot start another exit.
    if (closeBtn) closeBtn->SetInteractable(false);
    auto close = [] {
        if (UIManager* ui = UIManager::Instance()) ui->RemoveUI<EditorPanel>();
    };
    PlayExitThen(uIAnimator, std::move(close));
}
