#pragma once
// The nine drawing layers of the game's canvas, bottom first. The UI root's layer root holds one
// container per layer in this order; later containers are drawn above earlier ones.
#include <cstdint>

#include "engine/core/FieldBinder.h"

class UILayer {
  public:
    enum class Layer : int32_t {
        LowerLayer0 = 0,
        LowerLayer1 = 1,
        LowerLayer2 = 2,
        MiddleLayer0 = 3,
        MiddleLayer1 = 4,
        MiddleLayer2 = 5,
        TopLayer0 = 6,
        TopLayer1 = 7,
        TopLayer2 = 8,
        LayersCount = 9,  // the number of layers, not a layer
    };
};

FOODSTALL_ENUM_NAMES(UILayer::Layer, "LowerLayer0", "LowerLayer1", "LowerLayer2", "MiddleLayer0",
                     "MiddleLayer1", "MiddleLayer2", "TopLayer0", "TopLayer1", "TopLayer2", "LayersCount");
