#pragma once
// Connects two buttons to a carousel's step operations, as a panel would in code: for templates
// without a panel class of their own (the carousel demonstration). Set one of the two views.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class Button;
class VEnhanceScrollView;
class EnhanceScrollView;

class EnhanceScrollViewButtons : public Component {
  public:
    Ref<VEnhanceScrollView> verticalView;   // next: OnBtnUpClick, previous: OnBtnDownClick
    Ref<EnhanceScrollView> horizontalView;  // next: OnBtnRightClick, previous: OnBtnLeftClick
    Ref<Button> nextButton;
    Ref<Button> previousButton;

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;

  private:
    void Step(bool next);
};
