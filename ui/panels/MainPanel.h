#pragma once
// A panel with one button that asks for a rewarded advert and grants nothing. Nothing opens it.
#include <any>

#include "engine/ui/Button.h"
#include "ui/framework/UIBase.h"

struct MainPanelData {};

class MainPanel : public UIBase {
  public:
    Ref<Button> PlayBtn;

    void DoOpen(std::any data) override;

    void BindFields(FieldBinder& b) override;

  private:
    int playListener_ = 0;
};
