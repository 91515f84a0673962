/*
 * Runs once at start: settles which canvas to measure with, then turns the safe area's pixel
 * insets into canvas units and writes them as offsets.
 */
#include "ui/framework/UIMatchSafeArea.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "ui/framework/UIManager.h"

void UIMatchSafeArea::BindFields(FieldBinder& b) {
    b.Field("canvas", canvas);
}

void UIMatchSafeArea::OnStart() {
    if (UIManager* ui = UIManager::Instance()) canvas = ui->canvas;
    if (!canvas)
        if (Engine* engine = Engine::Current())
            engine->ForEachRoot([this](GameObject* root) {
                if (!canvas) canvas = root->GetComponentInChildren<Canvas>();
            });
    if (canvas) ApplySafeArea();
}

void UIMatchSafeArea::ApplySafeArea() {
    if (Screen::width() <= 0) return;
    Rect safe = Screen::safeArea();
    float k = canvas->transform().rect().width / static_cast<float>(Screen::width());
    // With a 1080-unit canvas on a 2160-pixel screen k is 0.5; insets of 100 pixels left and 60
    // right become 50 and 30, so h is 50.
    float h = std::max(safe.x * k, (Screen::width() - (safe.x + safe.width)) * k);
    float v = std::max(safe.y * k, (Screen::height() - (safe.y + safe.height)) * k);
    RectTransform& rt = transform();
    rt.SetOffsetMin({h, v});
    rt.SetOffsetMax({-h, -v});
}
