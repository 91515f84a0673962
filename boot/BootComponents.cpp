/*
 * Ties each boot component class to the name string the component registry knows it by.
 */
#include "boot/BootComponents.h"

#include "boot/Boot.h"
#include "boot/ConsoleToScreen.h"
#include "boot/PatchUI.h"
#include "engine/core/ComponentRegistry.h"

void RegisterBootComponents() {
    ComponentRegistry::Register<Boot>("Boot");
    ComponentRegistry::Register<PatchUI>("PatchUI");
    ComponentRegistry::Register<ConsoleToScreen>("ConsoleToScreen");
}
