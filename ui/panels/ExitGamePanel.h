#pragma once
// Asks before quitting the application. Quitting asks the engine to end the run: the window
// closes after the frame, and a headless run ends too.
#include <any>

#include "engine/ui/Button.h"
#include "ui/framework/UIBase.h"

class UIAnimator;

struct ExitGamePanelData {};

class ExitGamePanel : public UIBase {
  public:
    Ref<Button> exitGameBtn;
    Ref<Button> closeBtn;
    Ref<UIAnimator> uIAnimator;

    void DoOpen(std::any data) override;

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;

  private:
    void OnexitGameBtn();
    void OncloseBtn();
};
