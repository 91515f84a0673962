#pragma once
// Sent once the game's services, architecture and UI root are up.
struct StartUpCompletedEvent {};
