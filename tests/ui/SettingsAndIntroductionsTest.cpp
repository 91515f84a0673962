/*
 * Opens the settings, quit, tip and introduction panels, presses their buttons and checks what the
 * player would find. PanelsTest sets up little more than an audio manager and the UI template and
 * opens panels directly through UIManager, while FirstTimeTest boots the game and reaches them
 * through the menu and the shop button. Clicks are queued and handled by later frames, so the
 * engine has to run between a press and its check. After a panel is removed and shown again, the
 * tests take the pointer from the new opening.
 */
#include <gtest/gtest.h>

#include <string>

#include "GameRunTest.h"
#include "engine/assets/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectConversions.h"
#include "game/core/PlayerModel.h"
#include "services/AudioDef.h"
#include "support/GameTestSupport.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/CartoonPanel.h"
#include "ui/panels/EditorPanel.h"
#include "ui/panels/ExitGamePanel.h"
#include "ui/panels/HowToPlayAnimePanel.h"
#include "ui/panels/HowToPlayTipPanel.h"
#include "ui/panels/MainPanel.h"
#include "ui/panels/SelectItemPanel2.h"
#include "ui/panels/ShopAnimePanel.h"
#include "ui/panels/TopViewPanel.h"

namespace {

class PanelsTest : public GameTest {
  protected:
    // UIManager::Instance is asked for only after the UI template has been instantiated and a
    // frame has run. If it is null, the fatal assertion here keeps the test body from running.
    void SetUp() override {
        audio = AddAudioManager();
        Assets::Load<Template>("UI")->Instantiate(nullptr);
        engine.RunFrames(1);
        ui = UIManager::Instance();
        ASSERT_NE(ui, nullptr);
    }
    // Presses at the button's place on the screen instead of calling its handler, so a disabled
    // button is tested as the player meets it. On a null button the assertion leaves only this
    // helper; the test is marked failed but goes on.
    void Click(Button* b) {
        ASSERT_NE(b, nullptr);
        EventSystem::Current().QueueClick(RectConversions::ScreenCenterOf(b->transform()));
        engine.RunFrames(3);
    }
    template <class T>
    bool IsOpen() {
        // Looks through the open panels by type, so a panel derived from T would count as well,
        // and an empty entry is passed over.
        for (auto& [key, panel] : ui->UIDic)
            if (dynamic_cast<T*>(panel.get())) return true;
        return false;
    }
    static PlayerModel& Player() { return *GameArch()->GetModel<PlayerModel>(); }
    // The switches as the save file holds them.
    static PlayerModel Saved() {
        // A separate model loaded from the save shows what was written, whatever the live model
        // holds in memory.
        PlayerModel fresh;
        fresh.LoadPlayerData();
        return fresh;
    }
    // A missing image counts as not shown. The settings test also expects both marks to be shown,
    // so an unbound one would fail there.
    static bool Shown(const Ref<Image>& mark) { return mark && mark->gameObject()->activeSelf(); }

    AudioManager* audio = nullptr;
    UIManager* ui = nullptr;
};

TEST_F(PanelsTest, SwitchesAreSavedAndMusicOffStopsEverySoundAndOnRestartsTheMenuMusic) {
    audio->PlayAudioByName(AudioDef::Music::Main1, true, 1, true);
    // A playing effect beside the music lets the empty source list below prove that the music
    // switch silences effects too.
    audio->PlayAudioByName(AudioDef::FxSound::merge, true, 1, false);
    EditorPanel* panel = ui->ShowUI<EditorPanel>();
    ASSERT_NE(panel, nullptr);
    engine.RunSeconds(0.5f);
    EXPECT_TRUE(Shown(panel->ima_music));
    EXPECT_TRUE(Shown(panel->ima_sound));

    Click(panel->musicBtn);
    EXPECT_FALSE(Player().musicSwitch);
    EXPECT_FALSE(Saved().musicSwitch);
    EXPECT_FALSE(Shown(panel->ima_music));
    EXPECT_TRUE(audio->audioSourcesList().empty());

    Click(panel->musicBtn);
    EXPECT_TRUE(Saved().musicSwitch);
    EXPECT_TRUE(Shown(panel->ima_music));
    int looping = 0;
    // The restarted music must play exactly once and loop; a second copy would make the count 2.
    EXPECT_EQ(Playing("main", &looping), 1);
    EXPECT_EQ(looping, 1);

    Click(panel->soundBtn);
    EXPECT_FALSE(Player().soundSwitch);
    EXPECT_FALSE(Saved().soundSwitch);
    EXPECT_TRUE(Saved().musicSwitch);
    EXPECT_FALSE(Shown(panel->ima_sound));
    EXPECT_EQ(Playing("main"), 1);  // the sound switch leaves the music alone

    // A later opening shows the saved state.
    ui->RemoveUI<EditorPanel>();
    panel = ui->ShowUI<EditorPanel>();
    EXPECT_TRUE(Shown(panel->ima_music));
    EXPECT_FALSE(Shown(panel->ima_sound));
}

TEST_F(PanelsTest, DialogsCloseOnceAndQuittingEndsTheRun) {
    EditorPanel* settings = ui->ShowUI<EditorPanel>();
    engine.RunSeconds(0.5f);
    Click(settings->closeBtn);
    // The button is disabled within the three frames of the click, while the panel may need up to
    // the following half second to go away.
    EXPECT_FALSE(settings->closeBtn->interactable());  // a second press finds it disabled
    engine.RunSeconds(0.5f);
    EXPECT_FALSE(IsOpen<EditorPanel>());
    settings = ui->ShowUI<EditorPanel>();
    // Reopening has to enable the button again, or the panel could not be closed a second time.
    EXPECT_TRUE(settings->closeBtn->interactable());
    ui->RemoveUI<EditorPanel>();

    ExitGamePanel* quit = ui->ShowUI<ExitGamePanel>();
    engine.RunSeconds(0.5f);
    Click(quit->closeBtn);
    EXPECT_FALSE(quit->closeBtn->interactable());
    engine.RunSeconds(0.5f);
    EXPECT_FALSE(IsOpen<ExitGamePanel>());
    // Closing the dialog must not quit; only the exit button below raises the request.
    EXPECT_FALSE(engine.application().quitRequested);

    quit = ui->ShowUI<ExitGamePanel>();
    engine.RunSeconds(0.5f);
    Click(quit->exitGameBtn);
    EXPECT_TRUE(engine.application().quitRequested);

    // The quit request is just a flag here, so the engine can still run frames for one more panel.
    HowToPlayTipPanel* tip = ui->ShowUI<HowToPlayTipPanel>();
    engine.RunSeconds(0.5f);
    Click(tip->btn_close);
    EXPECT_FALSE(tip->btn_close->interactable());
    engine.RunSeconds(0.5f);
    EXPECT_FALSE(IsOpen<HowToPlayTipPanel>());
}

TEST_F(PanelsTest, AnIntroductionClosesOnlyAfterItsTime) {
    CartoonPanel* story = ui->ShowUI<CartoonPanel>();
    ASSERT_NE(story, nullptr);
    ASSERT_NE(story->btn_close.get(), nullptr);
    EXPECT_EQ(story->btn_close.get(), story->gameObject()->Find("btn_close")->GetComponent<Button>());
    EXPECT_FLOAT_EQ(story->animationDuration, 10);
    // 9.8 of the 10 seconds leave room for the three frames of the click, which must find the
    // button still disabled. The 0.3 seconds after it then carry the time past 10.
    engine.RunSeconds(9.8f);
    EXPECT_FALSE(story->canClose);
    EXPECT_FALSE(story->btn_close->interactable());
    Click(story->btn_close);
    EXPECT_TRUE(IsOpen<CartoonPanel>());

    engine.RunSeconds(0.3f);
    EXPECT_TRUE(story->canClose);
    EXPECT_TRUE(story->btn_close->interactable());
    Click(story->btn_close);
    EXPECT_FALSE(IsOpen<CartoonPanel>());

    // Taken from the pool again, it waits again.
    story = ui->ShowUI<CartoonPanel>();
    EXPECT_FALSE(story->canClose);
    EXPECT_FALSE(story->btn_close->interactable());
}

TEST_F(PanelsTest, ThePanelsNothingOpensStillOpenWithTheirData) {
    for (const char* name : {"SignPaperPanel", "MainViewPanel2", "SelectItemPanel2", "MainPanel"}) {
        EXPECT_NE(ui->ShowUIByName(name), nullptr) << name;
        ui->RemoveUIByName(name);
    }
    // The typed call passes a data object, unlike the opening by name above.
    SelectItemPanel2* second = ui->ShowUI<SelectItemPanel2>(SelectItemPanel2Data{});
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->UIName, "SelectItemPanel2");
    EXPECT_EQ(second->PrefabsLayer, UILayer::Layer::MiddleLayer0);  // where the selection opens
    ui->RemoveUI<SelectItemPanel2>();
    ui->ShowUI<MainPanel>();
    ui->RemoveUI<MainPanel>();
    MainPanel* panel = ui->ShowUI<MainPanel>(MainPanelData{});
    // MainPanel has now been opened three times, once by name and twice by type; a listener added
    // at each opening without removing the last would make this more than 1.
    EXPECT_EQ(panel->PlayBtn->onClick.listenerCount(), 1);  // reopening does not ask twice per press
}

class FirstTimeTest : public GameRunTest {};

TEST_F(FirstTimeTest, EachIntroductionShowsOncePerPlayer) {
    // Set before Boot, because the story already opens during the start.
    showIntroductions = true;
    Boot();
    CartoonPanel* story = Open<CartoonPanel>();
    ASSERT_NE(story, nullptr);
    EXPECT_GT(story->PrefabsLayer, Open<GameSelectPanel>()->PrefabsLayer);  // above the menu
    // The flag drops as soon as the introduction is shown, not when it is closed.
    EXPECT_FALSE(Player().IsFirstPlayStartAnime.Value());
    // The limit of 11 seconds is a little more than the story's 10.
    ASSERT_TRUE(RunUntil([story] { return story->canClose; }, 11));
    Click(story->btn_close);
    ASSERT_EQ(Open<CartoonPanel>(), nullptr);

    Click(Open<GameSelectPanel>()->startBtn);
    HowToPlayAnimePanel* rules = Open<HowToPlayAnimePanel>();
    ASSERT_NE(rules, nullptr);
    EXPECT_FALSE(Player().isFirstPlayHowToPlayAnime.Value());
    ASSERT_TRUE(RunUntil([rules] { return rules->canClose; }, 11));
    Click(rules->btn_close);
    // The day gets to serving after the rules are closed, and the shop button is pressed only
    // then.
    ASSERT_TRUE(RunUntil([this] { return Serving(); }, 10));

    Click(Main()->shopBtn);
    ShopAnimePanel* shop = Open<ShopAnimePanel>();
    ASSERT_NE(shop, nullptr);
    EXPECT_FALSE(Player().IsFirstPlayShopAnime.Value());
    ASSERT_TRUE(RunUntil([shop] { return shop->canClose; }, 11));
    Click(shop->btn_close);
    ASSERT_EQ(Open<ShopAnimePanel>(), nullptr);
    // The first press brought up the introduction; the same button pressed again must no longer do
    // so.
    Click(Main()->shopBtn);
    EXPECT_EQ(Open<ShopAnimePanel>(), nullptr);

    // The next run of the game shows none of them again.
    Shutdown();
    // Starting again on the same saves shows that the flags were stored and not just held in
    // memory. The same three places are visited in the same order: menu, start of the day, shop.
    Boot();
    EXPECT_EQ(Open<CartoonPanel>(), nullptr);
    StartDay();
    EXPECT_EQ(Open<HowToPlayAnimePanel>(), nullptr);
    Click(Main()->shopBtn);
    EXPECT_EQ(Open<ShopAnimePanel>(), nullptr);
}

}  // namespace
