#pragma once
// A second food selection panel that only keeps the data it is opened with. Nothing opens it.
#include "ui/framework/UIBase.h"

struct SelectItemPanel2Data {};

class SelectItemPanel2 : public UIBase {};
