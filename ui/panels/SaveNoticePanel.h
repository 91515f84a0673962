#pragma once
// Tells the player about the saves: a damaged file and what was loaded instead, or a save that
// failed (it is tried again). Messages that come while it is open are added to it.
#include <any>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/framework/UIBase.h"

class UIAnimator;

struct SaveNoticePanelData {
    std::string message;
};

class SaveNoticePanel : public UIBase {
  public:
    Ref<Text> text_message;
    Ref<Button> btn_ok;
    Ref<UIAnimator> uiAnimator;

    void DoOpen(std::any data) override;
    void AddMessage(const std::string& message);
    const std::string& Message() const { return message_; }

    void BindFields(FieldBinder& b) override;

    // Shows every save message in this panel from now on.
    static void ListenToSaves();

  protected:
    void OnCreate() override;

  private:
    void OnOk();

    std::string message_;
};
