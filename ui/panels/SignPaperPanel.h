#pragma once
// A panel that only keeps the data it is opened with. Nothing opens it.
#include "ui/framework/UIBase.h"

struct SignPaperPanelData {};

class SignPaperPanel : public UIBase {};
