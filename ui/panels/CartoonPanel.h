#pragma once
// The opening story, shown over the menu the first time the game is played. Its close button is
// the child "btn_close", looked up at every opening.
#include "ui/panels/TimedIntroPanel.h"

struct CartoonPanelData {};

class CartoonPanel : public TimedIntroPanel {
  protected:
    void FindCloseButton() override;
};
