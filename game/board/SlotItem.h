#pragma once
// The drop area of a plate (tag "Slot"): what a dragged food lands on when the plate is empty.
#include "engine/Component.h"
#include "engine/FieldBinder.h"
#include "engine/Math.h"

class SlotItem : public Component {
  public:
    Vector2 pos;  // the plate's position in the item container
    int gridIndex = 0;

    void BindFields(FieldBinder& b) override {
        b.Field("pos", pos);
        b.Field("gridIndex", gridIndex);
    }
};
