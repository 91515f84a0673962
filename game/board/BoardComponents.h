#pragma once
// Makes the board's components known to the registry (templates name them); idempotent.
void RegisterBoardComponents();
