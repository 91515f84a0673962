#pragma once
// Registers the start-up components, the panel manager, the panel animator and the panels.
void RegisterStartUpComponents();
