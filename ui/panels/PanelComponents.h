#pragma once
// Makes every panel class known by its name, to templates and to UIManager::ShowUIByName.
void RegisterPanelComponents();
