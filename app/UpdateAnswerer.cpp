/*
 * After each engine update, looks for an open update prompt and either queues one click on its
 * confirm button or logs a hint, depending on the flag.
 */
#include "app/UpdateAnswerer.h"

#include "boot/PatchUI.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectConversions.h"

UpdateAnswerer::UpdateAnswerer(Engine& engine, bool accept) : engine_(engine), accept_(accept) {
    hook_ = engine_.AddHook(FramePhase::AfterUpdate, [this] { Tick(); });
}

// The hook captures this object, so it must be removed here, while the engine still exists.
UpdateAnswerer::~UpdateAnswerer() {
    engine_.RemoveHook(hook_);
}

void UpdateAnswerer::Tick() {
    PatchUI* screen = nullptr;
    // Searched afresh every frame, so no pointer outlives the screen; the first root with a match
    // wins.
    engine_.ForEachRoot([&](GameObject* root) {
        if (!screen) screen = root->GetComponent<PatchUI>();
    });
    if (!screen || !screen->messageBox || !screen->messageBox->activeInHierarchy() || !screen->confirm) return;
    PatchUI::Prompt prompt = screen->prompt();
    if (prompt != PatchUI::Prompt::FoundUpdate && prompt != PatchUI::Prompt::Done &&
        prompt != PatchUI::Prompt::Refused)
        return;
    if (!accept_) {
        if (!hinted_ && prompt == PatchUI::Prompt::FoundUpdate)
            Log::Warning("The update screen waits for an answer: run with --accept-updates to take the update");
        hinted_ = true;
        return;
    }
    // A click still waiting in the queue would otherwise be joined by another on the next frame.
    if (EventSystem::Current().hasQueuedInput()) return;
    // Pressed as a player would, so that the screen goes through its own button.
    EventSystem::Current().QueueClick(RectConversions::ScreenCenterOf(screen->confirm->transform()));
}
