/*
 * Holds an introduction open for a set time: DoOpen() locks the close button and starts a wait,
 * and OnClose() does nothing until that wait has set canClose.
 */
#include "ui/panels/TimedIntroPanel.h"

#include "ui/framework/UIManager.h"

void TimedIntroPanel::BindFields(FieldBinder& b) {
    UIBase::BindFields(b);
    b.Field("btn_close", btn_close);
    b.Field("animationDuration", animationDuration);
}

void TimedIntroPanel::DoOpen(std::any data) {
    UIBase::DoOpen(std::move(data));
    FindCloseButton();
    canClose = false;
    if (btn_close) btn_close->SetInteractable(false);
    // If the panel is opened again during a wait, the old timer would otherwise unlock the button
    // early.
    StopRoutine(wait_);
    wait_ = StartRoutine(WaitForClose(animationDuration));
}

Routine TimedIntroPanel::WaitForClose(float seconds) {
    co_await WaitSeconds{seconds};
    canClose = true;
    if (btn_close) btn_close->SetInteractable(true);
}

void TimedIntroPanel::OnStart() {
    if (btn_close) btn_close->onClick.AddListener([this] { OnClose(); });
}

void TimedIntroPanel::OnClose() {
    if (!canClose) return;
    if (UIManager* ui = UIManager::Instance()) ui->RemoveUIByName(FullName);
}
