#pragma once
// Data records of the panels that the board opens by name (UIManager::ShowUIByName) and that do
// not exist yet. Each of those panels reads its record back with PanelDataAs<...>(); a panel that
// is written takes its record into its own header.

// The bag and the shop: opened with an empty record.
struct BagPanelData {};
struct FoodShopPanelData {};
