#pragma once
// Makes the UI widgets (image cut fill, safe area, follower, tap feedback, typewriter, dialogue
// box, red points, drag hint) known to templates by name.
void RegisterWidgetComponents();
