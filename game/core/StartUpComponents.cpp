/*
 * Enters the start-up and UI component types in ComponentRegistry, each under its class name as
 * text, then calls RegisterPanelComponents for the panels.
 */
#include "game/core/StartUpComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/core/GameApp.h"
#include "game/core/StartUpController.h"
#include "ui/framework/UIAnimator.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/PanelComponents.h"

void RegisterStartUpComponents() {
    ComponentRegistry::Register<GameApp>("GameApp");
    ComponentRegistry::Register<StartUpController>("StartUpController");
    ComponentRegistry::Register<UIManager>("UIManager");
    ComponentRegistry::Register<UIAnimator>("UIAnimator");
    RegisterPanelComponents();
}
