/*
 * Connects names and game states to panel classes. RegisterPanelComponents registers the widgets
 * and then the panels, and finally fills GameStateHooks with small functions. Through these the
 * game states open panels, close them and switch the board on or off without including a panel
 * header. The functions look up the UI manager or the UI model on each call and do nothing when it
 * is absent.
 */
#include "ui/panels/PanelComponents.h"

#include "game/core/GameArchitecture.h"
#include "game/core/GameStateHooks.h"
#include "game/core/UIModel.h"
#include "ui/framework/UIManager.h"
#include "ui/framework/WidgetComponents.h"
#include "ui/panels/BagPanel.h"
#include "ui/panels/CartoonPanel.h"
#include "ui/panels/CollectEnoughMoneyPanel.h"
#include "ui/panels/CollectNoEnoughMoneyPanel.h"
#include "ui/panels/CollectedMoneyPanel.h"
#include "ui/panels/EditorPanel.h"
#include "ui/panels/ExitGamePanel.h"
#include "ui/panels/FoodShopPanel.h"
#include "ui/panels/GameSelectPanel.h"
#include "ui/panels/GameWinPanel.h"
#include "ui/panels/GetLuckStarPanel.h"
#include "ui/panels/HowToPlayAnimePanel.h"
#include "ui/panels/HowToPlayTipPanel.h"
#include "ui/panels/MainPanel.h"
#include "ui/panels/MainViewPanel.h"
#include "ui/panels/MainViewPanel2.h"
#include "ui/panels/OverStroePanel.h"
#include "ui/panels/RestartPanel.h"
#include "ui/panels/SaveNoticePanel.h"
#include "ui/panels/SelectItemPanel.h"
#include "ui/panels/ShopAnimePanel.h"
#include "ui/panels/SelectItemPanel2.h"
#include "ui/panels/SignPaperPanel.h"
#include "ui/panels/StartGameAniPanel.h"
#include "ui/panels/TopViewPanel.h"
#include "ui/panels/UnLockFoodSlotPanel.h"

namespace {

// The game states reach the panels they open and close by name.
void ConnectStateHooks() {
    // No record is passed, because StartGameAniPanel reads none.
    GameStateHooks::ShowStartGameAniPanel = [] {
        if (UIManager* ui = UIManager::Instance()) ui->ShowUIByName("StartGameAniPanel");
    };
    // Closes the four panels that may still lie over the board. They are named by string, so
    // renaming one of these classes needs the same change here; the compiler will not notice a
    // mismatch.
    GameStateHooks::CloseMoveFoodPanels = [] {
        UIManager* ui = UIManager::Instance();
        if (!ui) return;
        for (const char* name : {"GetLuckStarPanel", "FoodShopPanel", "BagPanel", "UnLockFoodSlotPanel"})
            ui->RemoveUIByName(name);
    };
    // Called only while the UI model knows the main view.
    GameStateHooks::SetCanOperate = [](bool on) {
        // The architecture is asked on each call instead of keeping a model pointer, which would
        // go stale when a restart builds a new architecture.
        if (UIModel* model = GameArch()->GetModel<UIModel>())
            if (MainViewPanel* main = model->MainViewPanel.get()) main->SetCanOperate(on);
    };
    GameStateHooks::ShowOverStroePanel = [](int finalGold, int targetGold, int reachedLevel) {
        // The record is filled by position and its three fields are all int, so a swapped order
        // would compile and show the wrong figures. The panel reads it back by its type, which
        // therefore has to be exactly OverStroePanelData.
        if (UIManager* ui = UIManager::Instance())
            ui->ShowUIByName("OverStroePanel", OverStroePanelData{finalGold, targetGold, reachedLevel});
    };
}

}  // namespace

// Has to run before a panel is shown by name and before a game state calls a hook. A new panel
// needs its header above and a line here.
void RegisterPanelComponents() {
    RegisterWidgetComponents();
    UIManager::RegisterPanel<GameSelectPanel>();
    UIManager::RegisterPanel<SaveNoticePanel>();
    UIManager::RegisterPanel<MainViewPanel>();
    UIManager::RegisterPanel<TopViewPanel>();
    UIManager::RegisterPanel<SelectItemPanel>();
    UIManager::RegisterPanel<StartGameAniPanel>();
    UIManager::RegisterPanel<FoodShopPanel>();
    UIManager::RegisterPanel<BagPanel>();
    UIManager::RegisterPanel<CollectEnoughMoneyPanel>();
    UIManager::RegisterPanel<CollectedMoneyPanel>();
    UIManager::RegisterPanel<CollectNoEnoughMoneyPanel>();
    UIManager::RegisterPanel<OverStroePanel>();
    UIManager::RegisterPanel<GameWinPanel>();
    UIManager::RegisterPanel<RestartPanel>();
    UIManager::RegisterPanel<UnLockFoodSlotPanel>();
    UIManager::RegisterPanel<GetLuckStarPanel>();
    UIManager::RegisterPanel<EditorPanel>();
    UIManager::RegisterPanel<ExitGamePanel>();
    UIManager::RegisterPanel<CartoonPanel>();
    UIManager::RegisterPanel<HowToPlayAnimePanel>();
    UIManager::RegisterPanel<ShopAnimePanel>();
    UIManager::RegisterPanel<HowToPlayTipPanel>();
    UIManager::RegisterPanel<MainPanel>();
    UIManager::RegisterPanel<SignPaperPanel>();
    UIManager::RegisterPanel<MainViewPanel2>();
    UIManager::RegisterPanel<SelectItemPanel2>();
    // The hooks are plain assignments, so connecting them again only replaces them with the same
    // functions.
    ConnectStateHooks();
}
