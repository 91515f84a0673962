/*
 * Drives the loading bar from elapsed frame time, then hands over to the menu and the next scene.
 * OnStart resets the visuals and measures the bar; OnFrame advances the time and derives the fill
 * and the icon's place from it. The frame that reaches processTime still draws, and the handover
 * happens on the frame after. Missing references are skipped, so the timing runs without them.
 */
#include "game/core/StartUpController.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "services/ScenesManager.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/GameSelectPanel.h"

void StartUpController::BindFields(FieldBinder& b) {
    b.Field("processIma", processIma);
    b.Field("loadingIcon", loadingIcon);
    b.Field("material", material);
}

void StartUpController::OnStart() {
    currProcessTime = 0;
    currProcess = 0;
    if (processIma) {
        processIma->SetFillAmount(0);
        iconProcess = processIma->transform().rect().width;
    }
    if (material && material->type() == Image::Type::Filled) material->SetFillAmount(0);
    if (loadingIcon) loadingIcon->transform().SetLocalPosition({0, 0, 0});
}

void StartUpController::OnFrame() {
    if (currProcessTime < processTime) {
        // The panels' templates are read while the bar fills, one a frame, not at their first
        // opening during play.
        UIManager::PreloadNextTemplate();
        float dt = Time::deltaTime();
        currProcessTime += dt;
        currProcess = currProcessTime / processTime;
        if (processIma) processIma->SetFillAmount(currProcess);
        if (material) {
            material->SetTextureOffset(material->textureOffset() + Vector2{-stripeSpeed * dt, 0});
            if (material->type() == Image::Type::Filled) material->SetFillAmount(currProcess);
        }
        if (loadingIcon) {
            // Subtracting half the width centres the icon's path on 0: for a bar 400 wide, x
            // starts near -200, is 0.5 * 400 - 200 = 0 at half time and ends near 200.
            float barWidth = processIma ? processIma->transform().rect().width : iconProcess;
            loadingIcon->transform().SetLocalPosition({currProcess * iconProcess - 0.5f * barWidth, 0, 0});
        }
        return;
    }
    // The scene load replaces this component; until it lands, later frames must not ask again.
    if (finished_) return;
    finished_ = true;
    UIManager::WhenReady([](UIManager& ui) { ui.ShowUI<GameSelectPanel>(); });
    ScenesManager::LoadSceneAsync("Game", [](bool) {});
}
