/*
 * Asks the engine to quit on one button and removes the panel on the other.
 */
#include "ui/panels/ExitGamePanel.h"

#include "engine/core/Engine.h"
#include "ui/framework/UIAnimator.h"
#include "ui/framework/UIManager.h"

void ExitGamePanel::BindFields(FieldBinder& b) {
    UIBase::BindFields(b);
    b.Field("exitGameBtn", exitGameBtn);
    b.Field("closeBtn", closeBtn);
    b.Field("uIAnimator", uIAnimator);
}

void ExitGamePanel::OnCreate() {
    if (exitGameBtn) exitGameBtn->onClick.AddListener([this] { OnexitGameBtn(); });
    if (closeBtn) closeBtn->onClick.AddListener([this] { OncloseBtn(); });
}

void ExitGamePanel::DoOpen(std::any data) {
    UIBase::DoOpen(std::move(data));
    // Enabled again because OncloseBtn leaves it disabled.
    if (closeBtn) closeBtn->SetInteractable(true);
    if (uIAnimator) uIAnimator->PlayEnter(nullptr);
}

void ExitGamePanel::OnexitGameBtn() {
    // Only raises a flag, so this call returns normally and the panel stays open. Without a
    // current engine nothing happens.
    if (Engine* engine = Engine::Current()) engine->application().quitRequested = true;
}

void ExitGamePanel::OncloseBtn() {
    // Keeps a second tap from starting the exit twice.
    if (closeBtn) closeBtn->SetInteractable(false);
    auto close = [] {
        if (UIManager* ui = UIManager::Instance()) ui->RemoveUI<ExitGamePanel>();
    };
    PlayExitThen(uIAnimator, std::move(close));
}
