/*
 * Subscribes to StartUpCompletedEvent when the system initialises; the handler's body is empty.
 */
#pragma once
#include "framework/Architecture.h"
#include "game/core/StartUpCompletedEvent.h"

class SceneSystem : public AbstractSystem {
protected:
    void OnInit() override {
        RegisterEvent<StartUpCompletedEvent>([this](StartUpCompletedEvent e) { OnFirstLoadScene(e); });
    }

private:
    void OnFirstLoadScene(const StartUpCompletedEvent&) {}
};
