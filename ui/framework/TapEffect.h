#pragma once
// Press feedback for a button: the rectangle grows a little on press and springs back on release.
// Drags are taken and ignored, so a drag that starts on the button does not move what lies below.
#include "engine/core/Component.h"
#include "engine/core/FieldBinder.h"
#include "engine/core/Math.h"
#include "engine/ui/EventHandlers.h"

class TapEffect : public Component,
                  public IPointerDownHandler,
                  public IPointerUpHandler,
                  public IDragHandler {
  public:
    float scaleMultiplier = 1.2f;
    float scaleUpDuration = 0.1f;
    float scaleBackDuration = 0.3f;
    // The resting scale; templates set it (normally (1, 1, 1)).
    Vector3 _originalScale{1.5f, 1.5f, 1};

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override { (void)e; }

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;
    void OnEnable() override;

  private:
    RectTransform* _rectTransform = nullptr;
};
