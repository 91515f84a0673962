#pragma once
// Where systems and board pieces reach the two board panels: the top bar sets itself when it is
// created, the main view each time it opens. The references are never cleared; after a return to
// the menu they point at the parked panels.
#include "engine/core/Object.h"
#include "framework/Architecture.h"

class TopViewPanel;
class MainViewPanel;

class UIModel : public AbstractModel {
public:
    Ref<::TopViewPanel> TopViewPanel;
    Ref<::MainViewPanel> MainViewPanel;

protected:
    void OnInit() override {}
};
