#pragma once
// Registers the services' components (and the engine's) under the names templates use.
// Calling it again is harmless.
void RegisterServiceComponents();
