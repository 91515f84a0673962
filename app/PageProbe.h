#pragma once
// What the screen shows, as JSON, for a browser test that plays the page through real touches:
// where the buttons of the open panels are, the plates and the foods on them, the game state and
// the player's progress. It only reads. Rectangles are in screen pixels, origin top left (as the
// page's coordinates run), with the screen's size, so that the page can scale them to its canvas:
//   {"screen": {"width", "height"}, "panels": [name...],
//    "buttons": [{"panel", "name", "text", "x", "y", "w", "h", "interactable"}],
//    "board": {"state", "canOperate", "plates": [{"plate", "x", "y", "w", "h", "unlocked", "food"}]},
//    "player": {"gold", "level", "day", "totalDays", "daysLeft", "inSettlement"}}
// "board" and "player" are null before the game has started.
#include <string>

std::string DescribePage();
