/*
 * Gathers the service, framework, board and start-up registrations into one call, and registers
 * CSVDataManager directly because it belongs to none of those groups.
 */
#include "game/core/GameComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "framework/UnRegisterTriggers.h"
#include "game/board/BoardComponents.h"
#include "game/core/CSVDataManager.h"
#include "game/core/StartUpComponents.h"
#include "services/ServiceComponents.h"

void RegisterGameComponents() {
    RegisterServiceComponents();
    RegisterFrameworkComponents();
    ComponentRegistry::Register<CSVDataManager>("CSVDataManager");
    RegisterBoardComponents();
    RegisterStartUpComponents();
}
