#pragma once
// Registers the engine's components under the names templates use. Calling it again is harmless.
void RegisterCoreComponents();
