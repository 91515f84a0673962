#pragma once
// The position record of a plate in the board's item container.
#include "engine/core/Math.h"

struct FoodGrid {
    Vector2 pos;
    bool isnull = true;

    FoodGrid() = default;
    FoodGrid(Vector2 pos, bool isnull) : pos(pos), isnull(isnull) {}
};
