#pragma once
// Loads the tables and the player's progress and prints them on one screen (--summary).
int PrintSummary();
