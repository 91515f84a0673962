#pragma once
// Registers the boot flow's components (the first scene's and the update screen's).
void RegisterBootComponents();
