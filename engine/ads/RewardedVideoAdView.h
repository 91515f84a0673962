#pragma once
// The full-screen advert our own provider plays: a card with a countdown, a skip button while it
// runs and a close button once it has run out. It counts on the engine's unscaled clock, so a
// paused game does not stop it and headless runs see it in their virtual time.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class RewardedVideoAdView : public Component {
  public:
    float countdownSeconds = 5;
    // "{0}" is replaced by the whole seconds left.
    std::string countdownFormat = "{0} 秒后可领取奖励";
    std::string finishedText = "奖励已到手";
    Ref<Text> countdownText;
    Ref<Text> secondsText;           // the bare number (optional)
    Ref<GameObject> countdownBadge;  // holds it; hidden once the countdown has run out (optional)
    Ref<Image> progressFill;         // a filled image that grows as the advert plays (optional)
    Ref<Button> skipButton;          // shown while the countdown runs
    Ref<Button> closeButton;         // shown once it has run out
    Ref<Button> actionButton;        // the advert's call to action (optional)
    Ref<GameObject> pulse;           // breathes gently while the advert plays (optional)

    std::function<void()> onFinished, onClose, onSkip, onAction;

    float remaining() const { return remaining_; }
    bool finished() const { return finished_; }
    // Runs the countdown out at once.
    void FinishNow();

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;
    void OnFrame() override;

  private:
    void Refresh();

    float remaining_ = 5;
    float elapsed_ = 0;
    bool finished_ = false;
    Vector3 pulseRest_{1, 1, 1};
};

// Registers the advert components under the names templates use. Calling it again is harmless.
void RegisterAdComponents();
