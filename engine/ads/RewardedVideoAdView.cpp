/*
 * Plays one advert card: a countdown that runs down frame by frame and then swaps the skip button
 * for the close button. OnCreate sets the time and wires the buttons, OnFrame takes time off until
 * FinishNow ends it, and Refresh redraws the parts from remaining_ and finished_. What a click
 * leads to is left to the owner's callbacks.
 */
#include "engine/ads/RewardedVideoAdView.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldBinder.h"
#include "engine/core/GameObject.h"

void RewardedVideoAdView::BindFields(FieldBinder& b) {
    b.Field("countdownSeconds", countdownSeconds);
    b.Field("countdownFormat", countdownFormat);
    b.Field("finishedText", finishedText);
    b.Field("countdownText", countdownText);
    b.Field("secondsText", secondsText);
    b.Field("countdownBadge", countdownBadge);
    b.Field("progressFill", progressFill);
    b.Field("skipButton", skipButton);
    b.Field("closeButton", closeButton);
    b.Field("actionButton", actionButton);
    b.Field("pulse", pulse);
}

// A zero or negative length starts at 0, so the first frame finishes the countdown. The listeners
// test finished_ at the click: a skip counts only before the end, a close only after it.
void RewardedVideoAdView::OnCreate() {
    remaining_ = countdownSeconds > 0 ? countdownSeconds : 0;
    if (pulse) pulseRest_ = pulse->transform().localScale();
    if (skipButton)
        skipButton->onClick.AddListener([this] {
            if (!finished_ && onSkip) onSkip();
        });
    if (closeButton)
        closeButton->onClick.AddListener([this] {
            if (finished_ && onClose) onClose();
        });
    if (actionButton)
        actionButton->onClick.AddListener([this] {
            if (onAction) onAction();
        });
    Refresh();
}

void RewardedVideoAdView::OnFrame() {
    float dt = Time::unscaledDeltaTime();
    elapsed_ += dt;
    // Comes before the finished check, so the pulse goes on after the countdown, between 0.96 and
    // 1.04 of its rest scale.
    if (pulse) pulse->transform().SetLocalScale(pulseRest_ * (1 + 0.04f * std::sin(elapsed_ * 5.2f)));
    if (finished_) return;
    remaining_ -= dt;
    if (remaining_ <= 0) {
        FinishNow();
        return;
    }
    Refresh();
}

void RewardedVideoAdView::FinishNow() {
    if (finished_) return;
    // Set before onFinished runs, so a call back into FinishNow returns at once and the callback
    // fires once.
    finished_ = true;
    remaining_ = 0;
    Refresh();
    if (onFinished) onFinished();
}

void RewardedVideoAdView::Refresh() {
    // Rounded up: 4.2 seconds left shows 5, and 0 appears only when no time is left.
    int seconds = static_cast<int>(std::ceil(remaining_));
    if (countdownText) {
        std::string text = finishedText;
        if (!finished_) {
            text = countdownFormat;
            auto at = text.find("{0}");
            if (at != std::string::npos) text.replace(at, 3, std::to_string(seconds));
        }
        countdownText->SetText(text);
    }
    if (secondsText) secondsText->SetText(std::to_string(seconds));
    if (countdownBadge) countdownBadge->SetActive(!finished_);
    if (progressFill)
        progressFill->SetFillAmount(countdownSeconds > 0 ? 1 - remaining_ / countdownSeconds : 1);
    if (skipButton) skipButton->gameObject()->SetActive(!finished_);
    if (closeButton) closeButton->gameObject()->SetActive(finished_);
}

void RegisterAdComponents() { ComponentRegistry::Register<RewardedVideoAdView>("RewardedVideoAdView"); }
