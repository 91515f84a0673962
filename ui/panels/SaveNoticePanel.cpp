/*
 * Gathers save messages into one text, a line for each, until the player presses OK. ListenToSaves
 * installs the listener that opens the panel and hands it the messages.
 */
#include "ui/panels/SaveNoticePanel.h"

#include "game/core/JsonSaveManager.h"
#include "ui/framework/UIAnimator.h"
#include "ui/framework/UIManager.h"

void SaveNoticePanel::BindFields(FieldBinder& b) {
    UIBase::BindFields(b);
    b.Field("text_message", text_message);
    b.Field("btn_ok", btn_ok);
    b.Field("uiAnimator", uiAnimator);
}

void SaveNoticePanel::OnCreate() {
    if (btn_ok) btn_ok->onClick.AddListener([this] { OnOk(); });
}

void SaveNoticePanel::DoOpen(std::any data) {
    UIBase::DoOpen(std::move(data));
    // A reopened panel must not show the messages of its last opening, and its button was switched
    // off by OnOk.
    message_.clear();
    if (btn_ok) btn_ok->SetInteractable(true);
    if (uiAnimator) uiAnimator->PlayEnter(nullptr);
    if (const SaveNoticePanelData* d = PanelDataAs<SaveNoticePanelData>()) AddMessage(d->message);
}

void SaveNoticePanel::AddMessage(const std::string& message) {
    // Text that is already contained is dropped. The listener relies on this: a newly opened panel
    // gets the same message from DoOpen and again from AddMessage.
    if (message.empty() || message_.find(message) != std::string::npos) return;
    message_ += (message_.empty() ? "" : "\n") + message;
    if (text_message) text_message->SetText(message_);
}

void SaveNoticePanel::OnOk() {
    // Keeps a second click from starting the exit twice.
    if (btn_ok) btn_ok->SetInteractable(false);
    PlayExitThen(uiAnimator, [] {
        if (UIManager* ui = UIManager::Instance()) ui->RemoveUI<SaveNoticePanel>();
    });
}

void SaveNoticePanel::ListenToSaves() {
    JsonSaveManager::SetNoticeListener([](const std::string& message) {
        UIManager* ui = UIManager::Instance();
        // False reports that no panel took the message.
        if (!ui) return false;
        // An open panel takes the message as it is; a new one gets it with its data.
        SaveNoticePanel* panel = ui->ShowUI<SaveNoticePanel>(SaveNoticePanelData{message});
        if (panel) panel->AddMessage(message);
        return panel != nullptr;
    });
}
