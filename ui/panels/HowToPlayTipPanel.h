#pragma once
// The rules again, opened on demand from the top bar.
#include <any>

#include "engine/ui/Button.h"
#include "ui/framework/UIBase.h"

class UIAnimator;

struct HowToPlayTipPanelData {};

class HowToPlayTipPanel : public UIBase {
  public:
    Ref<Button> btn_close;
    Ref<UIAnimator> animator;

    void DoOpen(std::any data) override;

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;

  private:
    void OnClose();
};
