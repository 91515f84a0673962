#include "game/board/RewardGold.h"

#include <string>

#include "engine/FieldBinder.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "game/core/PlayerModel.h"
#include "game/core/UIModel.h"

void RewardGold::BindFields(FieldBinder& b) {
    b.Field("rewardText", rewardText);
}

void RewardGold::OnCreate() {
    uiModel = GetModel<UIModel>();
    playerModel = GetModel<PlayerModel>();
    if (Text* t = rewardText.get()) {
        _originalColor = t->color();
        _originalScale = t->transform().localScale();
    }
}

void RewardGold::Init(int gold, int gridIdx) {
    currentGold = gold;
    gridIndex = gridIdx;
    if (Text* t = rewardText.get()) {
        t->SetText(std::to_string(gold));
        t->SetColor(_originalColor);
        t->transform().SetLocalScale(_originalScale);
    }
}

void RewardGold::UpdateGold(int newGold) {
    Text* t = rewardText.get();
    if (!t) return;
    currentGold = newGold;
    t->SetText(std::to_string(newGold));
    // The "coinchange" sound and the green (more) or red (less) pulse of the text join here with
    // the audio service.
}

void RewardGold::MoveToTarget(Vector2, float) {}
