#pragma once
// The drop area of a plate (tag "Slot"): what a dragged food lands on when the plate is empty.
#include "engine/core/Component.h"
#include "engine/core/FieldBinder.h"
#include "engine/core/Math.h"

class SlotItem : public Component {
  public:
    Vector2 pos;  // the plate's position in the item container
    int gridIndex = 0;

    void BindFields(FieldBinder& b) override {
        b.Field("pos", pos);
        b.Field("gridIndex", gridIndex);
    }
};
