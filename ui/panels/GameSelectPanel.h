#pragma once
// The menu, shown once the game has loaded and when the player returns from the board: start a
// day, start over, settings and quitting. Its music plays while it is open.
#include "engine/ui/Button.h"
#include "ui/framework/UIBase.h"

class PlayerModel;
class UIModel;

struct GameSelectPanelData {};

class GameSelectPanel : public UIBase {
  public:
    Ref<Button> startBtn;
    Ref<Button> continueBtn;
    Ref<Button> restartBtn;
    Ref<Button> backBtn;  // set in the template
    Ref<Button> setBtn;   // set in the template
    UIModel* uiModel = nullptr;
    PlayerModel* playerModel = nullptr;

    void DoOpen(std::any data) override;
    void OnBackKey() override { OnbackBtn(); }
    void DoClose() override;

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;

  private:
    void Start();
    void OnContinue() {}  // continuing is not offered yet: the button does nothing
    void OnrestartBtn();
    void OnbackBtn();
    void OnsetBtn();
};
