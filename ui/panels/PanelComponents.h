#pragma once
// Makes every panel class known by its name, to templates and to UIManager::ShowUIByName, and
// connects the game states to the panels they open and close.
void RegisterPanelComponents();
