/*
 * Shows the rules with an entry animation and removes the panel once the exit animation has
 * played.
 */
#include "ui/panels/HowToPlayTipPanel.h"

#include "ui/framework/UIAnimator.h"
#include "ui/framework/UIManager.h"

void HowToPlayTipPanel::BindFields(FieldBinder& b) {
    UIBase::BindFields(b);
    b.Field("btn_close", btn_close);
    b.Field("animator", animator);
}

void HowToPlayTipPanel::OnCreate() {
    if (btn_close) btn_close->onClick.AddListener([this] { OnClose(); });
}

void HowToPlayTipPanel::DoOpen(std::any data) {
    UIBase::DoOpen(std::move(data));
    if (btn_close) btn_close->SetInteractable(true);
    if (animator) animator->PlayEnter(nullptr);
}

void HowToPlayTipPanel::OnClose() {
    // Disabled during the exit animation so a second click cannot start another close; DoOpen
    // enables it again.
    if (btn_close) btn_close->SetInteractable(false);
    auto close = [] {
        if (UIManager* ui = UIManager::Instance()) ui->RemoveUI<HowToPlayTipPanel>();
    };
    PlayExitThen(animator, std::move(close));
}
