#pragma once
// What the three first-time introductions share: the close button stays unusable until the
// introduction's animation time has passed (a press before that does nothing); then it closes
// the panel without an animation. The animation itself is the template's.
#include <any>

#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "ui/framework/UIBase.h"

class TimedIntroPanel : public UIBase {
  public:
    static constexpr float kDefaultAnimationDuration = 10;

    Ref<Button> btn_close;
    float animationDuration = kDefaultAnimationDuration;  // seconds; a setting of the template
    bool canClose = false;

    void DoOpen(std::any data) override;

    void BindFields(FieldBinder& b) override;

  protected:
    void OnStart() override;
    // Where btn_close comes from at an opening; the template's field unless a panel looks it up.
    virtual void FindCloseButton() {}

  private:
    Routine WaitForClose(float seconds);
    void OnClose();

    RoutineHandle wait_;
};
