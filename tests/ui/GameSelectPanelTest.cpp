/*
 * Checks the start menu in a running UI: the story asked for on the first opening, the music, the
 * panel each button opens and the answer to the back key. The tests begin with StartUI, which
 * builds the UI from its template, and then drive it with queued input and a few frames. Asked
 * decides whether a panel was requested, from the captured log or from the manager's dictionary,
 * so the tests hold whether or not that panel's class exists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectConversions.h"
#include "game/core/PlayerModel.h"
#include "support/GameTestSupport.h"
#include "support/LogCapture.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/GameSelectPanel.h"

namespace {

class GameSelectPanelTest : public GameTest {
  protected:
    void SetUp() override { AddAudioManager(); }

    UIManager* StartUI() {
        // The root is kept so that a test can destroy this UI and start a second one in the same
        // process.
        root = Assets::Load<Template>("UI")->Instantiate(nullptr);
        engine.RunFrames(1);
        return UIManager::Instance();
    }
    void Click(Button* b) {
        // A fatal assertion leaves only this helper; the calling test goes on after it.
        ASSERT_NE(b, nullptr);
        // The click goes to a point on the screen, not to the button itself, so a panel lying over
        // the button takes it.
        EventSystem::Current().QueueClick(RectConversions::ScreenCenterOf(b->transform()));
        engine.RunFrames(3);
    }
    // The panel was opened, or asked for while its class does not exist yet.
    bool Asked(const LogCapture& log, const std::string& name) {
        if (log.Has("面板尚未实现：" + name)) return true;
        // A key matches when it is the name or ends in "::" plus the name: "a::RestartPanel"
        // counts for "RestartPanel", "MyRestartPanel" does not.
        for (auto& [key, panel] : UIManager::Instance()->UIDic)
            if (key == name || key.ends_with("::" + name)) return true;
        return false;
    }

    GameObject* root = nullptr;
};

TEST_F(GameSelectPanelTest, TheFirstOpeningAsksForTheStoryOnceAndSavesThat) {
    UIManager* ui = StartUI();
    LogCapture log;
    GameSelectPanel* menu = ui->ShowUI<GameSelectPanel>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(Asked(log, "CartoonPanel"));
    int looping = 0;
    EXPECT_EQ(Playing("main", &looping), 1);
    EXPECT_EQ(looping, 1);

    // The next run of the game reads the flag back and shows no story.
    GameObject::DestroyImmediate(root);
    GameArch()->Deinit();
    EXPECT_FALSE(GameArch()->GetModel<PlayerModel>()->IsFirstPlayStartAnime.Value());
    // A line left from the first opening would make Asked answer true for the second.
    log.Clear();
    ui = StartUI();
    ui->ShowUI<GameSelectPanel>();
    EXPECT_FALSE(Asked(log, "CartoonPanel"));
}

TEST_F(GameSelectPanelTest, TheMusicFollowsTheMusicSwitch) {
    UIManager* ui = StartUI();
    GameArch()->GetModel<PlayerModel>()->musicSwitch = false;
    ui->ShowUI<GameSelectPanel>();
    EXPECT_EQ(Playing("main"), 0);
}

TEST_F(GameSelectPanelTest, ButtonsOpenTheirPanelsAndStartClosesTheMenu) {
    UIManager* ui = StartUI();
    GameSelectPanel* menu = ui->ShowUI<GameSelectPanel>();
    ui->RemoveUIByName("CartoonPanel");  // the first opening's story would take the clicks
    engine.RunFrames(30);                // past the fade-in
    EXPECT_EQ(menu->startBtn.get(), menu->gameObject()->Find("startBtn")->GetComponent<Button>());
    EXPECT_EQ(menu->setBtn.get(), menu->gameObject()->Find("setBtn")->GetComponent<Button>());

    struct Case {
        const char* button;
        const char* panel;
    };
    // Each round has its own log, so an earlier request cannot satisfy it, and removes the panel
    // it opened, which could cover the next button.
    for (Case c : {Case{"restartBtn", "RestartPanel"}, Case{"backBtn", "ExitGamePanel"},
                   Case{"setBtn", "EditorPanel"}}) {
        LogCapture log;
        Click(menu->gameObject()->Find(c.button)->GetComponent<Button>());
        EXPECT_TRUE(Asked(log, c.panel)) << c.button;
        EXPECT_NE(ui->GetGameObject<GameSelectPanel>(""), nullptr);
        ui->RemoveUIByName(c.panel);
    }

    {
        LogCapture log;
        // The continue button must do nothing: no line logged and no panel added or removed.
        int open = ui->UICount();
        Click(menu->continueBtn.get());
        EXPECT_TRUE(log.lines.empty());
        EXPECT_EQ(ui->UICount(), open);
    }

    LogCapture log;
    EXPECT_EQ(Playing("main"), 1);
    Click(menu->startBtn.get());
    EXPECT_EQ(Playing("main"), 0);  // the menu's music stops with it
    EXPECT_TRUE(Asked(log, "MainViewPanel"));
    EXPECT_TRUE(Asked(log, "TopViewPanel"));
    EXPECT_FALSE(menu->gameObject()->activeInHierarchy());
    // The name is searched anywhere in the key, because a key may carry a prefix.
    for (auto& [key, panel] : ui->UIDic) EXPECT_EQ(key.find("GameSelectPanel"), std::string::npos);
}

TEST_F(GameSelectPanelTest, TheBackKeyAsksToQuitOnlyWhenTheMenuIsOnTop) {
    UIManager* ui = StartUI();
    ui->ShowUI<GameSelectPanel>();
    ui->RemoveUIByName("CartoonPanel");
    // A second panel over the menu must keep the back key from it.
    ui->ShowUIByName("RestartPanel");
    EventSystem::Current().QueueKeyPress(KeyCode::Escape);
    engine.RunFrames(2);
    LogCapture none;
    EXPECT_FALSE(Asked(none, "ExitGamePanel"));  // the restart question is on top

    ui->RemoveUIByName("RestartPanel");
    EventSystem::Current().QueueKeyPress(KeyCode::Escape);
    engine.RunFrames(2);
    EXPECT_TRUE(Asked(none, "ExitGamePanel"));
}

}  // namespace
