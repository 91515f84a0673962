#pragma once
// Makes every component of the game known to the registry (templates name them); idempotent.
void RegisterGameComponents();
