#pragma once
// The rules, shown over the board the first time the main view opens: a hand drags a food onto
// an equal one and they merge. Its close button is set in the template.
#include "ui/panels/TimedIntroPanel.h"

struct HowToPlayAnimePanelData {};

class HowToPlayAnimePanel : public TimedIntroPanel {};
