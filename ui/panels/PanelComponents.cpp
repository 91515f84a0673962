#include "ui/panels/PanelComponents.h"

#include "ui/framework/UIManager.h"
#include "ui/panels/GameSelectPanel.h"

void RegisterPanelComponents() {
    UIManager::RegisterPanel<GameSelectPanel>();
}
