#include "ui/panels/PanelComponents.h"

#include "ui/framework/UIManager.h"
#include "ui/framework/UIFollow.h"
#include "ui/panels/GameSelectPanel.h"
#include "ui/panels/MainViewPanel.h"
#include "ui/panels/SelectItemPanel.h"
#include "ui/panels/StartGameAniPanel.h"
#include "ui/panels/TopViewPanel.h"

void RegisterPanelComponents() {
    ComponentRegistry::Register<UIFollow>("UIFollow");
    UIManager::RegisterPanel<GameSelectPanel>();
    UIManager::RegisterPanel<MainViewPanel>();
    UIManager::RegisterPanel<TopViewPanel>();
    UIManager::RegisterPanel<SelectItemPanel>();
    UIManager::RegisterPanel<StartGameAniPanel>();
}
