#pragma once
// Clips what is drawn below it (its own graphics and its subtree) to its rectangle, for
// scrolling lists; ray casts outside the rectangle miss the clipped graphics too.
#include "engine/core/Component.h"

class RectMask : public Component {};
