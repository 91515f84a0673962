#pragma once
// The start of every day: draws the day's foods, moves them onto their plates at 1.5 s and hands
// over to the serving state at 2 s.
#include <any>

#include "ui/framework/UIBase.h"

class FoodItemSystem;
class UIModel;

struct StartGameAniPanelData {};

class StartGameAniPanel : public UIBase {
  public:
    FoodItemSystem* foodItemSystem = nullptr;
    UIModel* uiModel = nullptr;

    void DoOpen(std::any data) override;

  protected:
    void OnCreate() override;
};
