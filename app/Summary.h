#pragma once
// Loads the tables and the player's progress and prints them on one screen (--summary).
// With `packaged` the tables come from the built-in package, else from the asset folder.
int PrintSummary(bool packaged);
