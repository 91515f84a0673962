#pragma once
// Luck stars for rewarded adverts: one star per advert, at most MAX_AD_WATCH_PER_DAY a day. Shows
// how many adverts are left today and closes itself when an advert has paid its star.
#include <any>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/framework/UIBase.h"

class PlayerModel;
class UIAnimator;
class UIModel;

struct GetLuckStarPanelData {};

class GetLuckStarPanel : public UIBase {
  public:
    // Each optional in the template.
    Ref<Text> descText;
    Ref<Text> remainCountText;
    Ref<Button> watchAdBtn;
    Ref<Button> closeBtn;
    PlayerModel* playerModel = nullptr;
    UIModel* uiModel = nullptr;
    Ref<UIAnimator> uiAnimator;

    void DoOpen(std::any data) override;

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;

  private:
    void UpdateDisplay();
    void OnWatchAdClick();
    void OnAdRewarded();
    void OnCloseClick();
};
