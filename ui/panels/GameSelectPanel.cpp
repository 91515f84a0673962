/*
 * Runs the menu: its buttons open other panels by name, and starting swaps the menu for the two
 * views of the board. OnCreate binds the clicks once, while the music follows each opening and
 * closing through DoOpen and DoClose. Back, from the key or the button, asks for ExitGamePanel and
 * leaves the menu open beneath it.
 */
#include "ui/panels/GameSelectPanel.h"

#include "game/core/GameAudio.h"
#include "game/core/PlayerModel.h"
#include "game/core/UIModel.h"
#include "services/AudioDef.h"
#include "services/AudioManager.h"
#include "ui/framework/UIManager.h"

void GameSelectPanel::BindFields(FieldBinder& b) {
    UIBase::BindFields(b);
    b.Field("backBtn", backBtn);
    b.Field("setBtn", setBtn);
}

void GameSelectPanel::OnCreate() {
    // Looked up by name here, unlike backBtn and setBtn, which BindFields fills from the template.
    startBtn = GetOrAddComponent<Button>("startBtn");
    continueBtn = GetOrAddComponent<Button>("continueBtn");
    restartBtn = GetOrAddComponent<Button>("restartBtn");
    uiModel = GetModel<UIModel>();
    playerModel = GetModel<PlayerModel>();
    if (startBtn) startBtn->onClick.AddListener([this] { Start(); });
    if (continueBtn) continueBtn->onClick.AddListener([this] { OnContinue(); });
    if (backBtn) backBtn->onClick.AddListener([this] { OnbackBtn(); });
    if (setBtn) setBtn->onClick.AddListener([this] { OnsetBtn(); });
    if (restartBtn) restartBtn->onClick.AddListener([this] { OnrestartBtn(); });
}

void GameSelectPanel::DoOpen(std::any data) {
    UIBase::DoOpen(std::move(data));
    if (playerModel && playerModel->IsFirstPlayStartAnime.Value()) {
        // Cleared before the cartoon is requested and saved afterwards, so later openings go
        // straight to the menu.
        playerModel->IsFirstPlayStartAnime.SetValue(false);
        if (UIManager* ui = UIManager::Instance()) ui->ShowUIByName("CartoonPanel");
        playerModel->SavePlayerData();
    }
    GameAudio::PlayMusic(AudioDef::Music::Main1, playerModel);
}

void GameSelectPanel::DoClose() {
    UIBase::DoClose();
    if (AudioManager* audio = AudioManager::Instance()) audio->StopAudioByName(AudioDef::Music::Main1);
}

void GameSelectPanel::Start() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    ui->ShowUIByName("MainViewPanel");
    ui->ShowUIByName("TopViewPanel");
    // Removed last, once both views are requested; nothing after this call uses the panel.
    ui->RemoveUI<GameSelectPanel>();
}

void GameSelectPanel::OnrestartBtn() {
    if (UIManager* ui = UIManager::Instance()) ui->ShowUIByName("RestartPanel");
}

void GameSelectPanel::OnbackBtn() {
    if (UIManager* ui = UIManager::Instance()) ui->ShowUIByName("ExitGamePanel");
}

void GameSelectPanel::OnsetBtn() {
    if (UIManager* ui = UIManager::Instance()) ui->ShowUIByName("EditorPanel");
}
