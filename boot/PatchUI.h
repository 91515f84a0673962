#pragma once
// The update screen: a status line, a progress bar and a message box with one button. It turns
// the patch messages into texts and, when the button is pressed, sends the message that goes
// on or retries.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class PatchUI : public Component {
  public:
    // What the message box shown asks: a question the player answers to go on, or a failure.
    enum class Prompt { None, FoundUpdate, Done, Refused, Failure };

    Ref<Text> content;
    Ref<Text> msgContent;
    Ref<Image> slider;  // a horizontally filled image, 0..1
    Ref<GameObject> messageBox;
    Ref<Button> confirm;
    Ref<Text> patchVersion;
    Ref<GameObject> sliderRider;  // optional: rides along the bar
    std::function<void()> confirmAction;
    int initTime = 0;
    static constexpr int initTotalTime = 3;

    void SetVersion(const std::string& version);
    Prompt prompt() const { return prompt_; }
    void BindFields(FieldBinder& b) override;

    // Sizes as the screen shows them: megabytes with two decimals.
    static std::string Megabytes(int64_t bytes, float atLeast = 0);

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    void ShowMessageBox(const std::string& msg, std::function<void()> action, const std::string& confirmText,
                        Prompt prompt = Prompt::Failure);
    void OnClickConfirm();
    void SetProgress(float value);

    int shownMessages_ = 0;
    Prompt prompt_ = Prompt::None;
};
