#pragma once
// The shop's introduction, shown above the shop at its first visit. Its close button is set in
// the template.
#include "ui/panels/TimedIntroPanel.h"

struct ShopAnimePanelData {};

class ShopAnimePanel : public TimedIntroPanel {};
