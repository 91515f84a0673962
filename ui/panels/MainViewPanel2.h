#pragma once
// A panel that only keeps the data it is opened with. Nothing opens it.
#include "ui/framework/UIBase.h"

struct MainViewPanel2Data {};

class MainViewPanel2 : public UIBase {};
