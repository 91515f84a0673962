#pragma once
// Shrinks its stretched rectangle into the screen's safe area (notches, rounded corners) when it
// first becomes active. The insets are symmetric: each axis takes the larger of its two sides, so
// a centred layout stays centred.
#include "engine/core/Component.h"
#include "engine/ui/Canvas.h"

class UIMatchSafeArea : public Component {
  public:
    // The canvas whose size converts pixels to canvas units; the panel manager's canvas, or the
    // first canvas of the scene, when none is set.
    Ref<Canvas> canvas;

    void BindFields(FieldBinder& b) override;

  protected:
    void OnStart() override;

  private:
    void ApplySafeArea();
};
