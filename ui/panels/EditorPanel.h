#pragma once
// The settings: the music, sound and fast-settlement switches, saved with the player's progress.
// Music switched back on starts the menu music again; switched off, every sound stops at once.
#include <any>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "ui/framework/UIBase.h"

class PlayerModel;
class UIAnimator;

struct EditorPanelData {};

class EditorPanel : public UIBase {
  public:
    Ref<Button> musicBtn;
    Ref<Button> soundBtn;
    Ref<Button> closeBtn;
    Ref<Button> fastBtn;  // "快速结算"
    Ref<UIAnimator> uIAnimator;
    Ref<Image> ima_sound;  // the "on" marks of the switches
    Ref<Image> ima_music;
    Ref<Image> ima_fast;
    PlayerModel* playerModel = nullptr;

    void DoOpen(std::any data) override;

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;

  private:
    void OnmusicBtn();
    void OnsoundBtn();
    void OnfastBtn();
    void OncloseBtn();
};
