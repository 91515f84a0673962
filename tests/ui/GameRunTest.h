#pragma once
// The real game run headless from its first scene: the shipped content, saves in a fresh
// directory, a virtual clock and input through the event system, as a player would give it.
// Boot() starts the game up to the menu; Shutdown() tears engine and architecture down, so a
// second Boot() is a restart of the game on the same saves.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/assets/SceneAsset.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SilentAudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectConversions.h"
#include "framework/BindableProperty.h"
#include "game/GameTestUtil.h"
#include "game/board/FoodItemDrag.h"
#include "game/board/FoodItemSystem.h"
#include "game/board/SlotItem.h"
#include "game/core/GameApp.h"
#include "game/core/GameArchitecture.h"
#include "game/core/GameComponents.h"
#include "game/core/PlayerModel.h"
#include "services/AudioManager.h"
#include "services/PoolManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/GameSelectPanel.h"
#include "ui/panels/MainViewPanel.h"
#include "ui/panels/SelectItemPanel.h"

class GameRunTest : public ::testing::Test {
  protected:
    GameRunTest() : data_(saves_.path()) {
        ComparerAutoRegister::AutoRegister();
        RegisterGameComponents();
        Screen::SetSize(450, 800);
    }
    ~GameRunTest() override { Shutdown(); }

    // Up to the open menu.
    void Boot() {
        FoodItemDrag::CanDrag = false;
        engine_ = std::make_unique<Engine>();
        // Sound keeps the game's clock, so one-shot effects end in game time.
        Engine* engine = engine_.get();
        AudioOutput::Set(
            std::make_unique<SilentAudioOutput>([engine] { return double(engine->unscaledTime()); }));
        booted_ = true;
        ASSERT_TRUE(Scenes::Load("StartUp"));
        ASSERT_TRUE(RunUntil([] { return GameApp::On && Open<GameSelectPanel>(); }, 10));
        if (!showIntroductions) SkipIntroductions();
    }
    // The first-time introductions cover the screens the flows drive: they are closed and marked
    // as seen unless a test asks for them.
    void SkipIntroductions() {
        if (UIManager* ui = UIManager::Instance())
            for (const char* name : {"CartoonPanel", "HowToPlayAnimePanel", "ShopAnimePanel"})
                ui->RemoveUIByName(name);
        PlayerModel& player = Player();
        player.IsFirstPlayStartAnime.SetValue(false);
        player.isFirstPlayHowToPlayAnime.SetValue(false);
        player.IsFirstPlayShopAnime.SetValue(false);
        player.SavePlayerData();
    }
    void Shutdown() {
        if (!booted_) return;
        engine_.reset();
        AudioOutput::Set(nullptr);
        GameArch()->Deinit();
        PoolManager::Instance().Clear();
        booted_ = false;
    }

    // Runs frames of 1/60 s until the predicate holds (true) or the game time is up (false).
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60) {
            if (done()) return true;
            engine_->Step(1.0f / 60);
        }
        return done();
    }
    void RunSeconds(float seconds) { engine_->RunSeconds(seconds); }

    template <class T>
    static T* Open() {
        UIManager* ui = UIManager::Instance();
        if (!ui) return nullptr;
        for (auto& [key, panel] : ui->UIDic)
            if (T* t = dynamic_cast<T*>(panel.get())) return t;
        return nullptr;
    }

    // Players of the clip in use now.
    static int Playing(const std::string& clip, bool looping = false) {
        int n = 0;
        if (AudioManager* audio = AudioManager::Instance())
            for (auto& s : audio->audioSourcesList())
                if (s && s->clip() && s->clip()->name == clip && s->loop() == looping) ++n;
        return n;
    }

    static FoodItemSystem& Items() { return *GameArch()->GetSystem<FoodItemSystem>(); }
    static PlayerModel& Player() { return *GameArch()->GetModel<PlayerModel>(); }
    static std::string State() { return Items().fsmManager->CurrentNodeName(); }
    static MainViewPanel* Main() { return Items().OpenMainView(); }
    bool Serving() const { return State() == "GameMoveFoodState" && Main() && Main()->CanOperate(); }

    // A click on the button's centre, and the frames for it to land.
    void Click(Button* button) {
        ASSERT_NE(button, nullptr);
        EventSystem::Current().QueueClick(RectConversions::ScreenCenterOf(button->transform()));
        engine_->RunFrames(3);
    }
    // A drag of the food on one plate onto the centre of another plate; then time for the drop's
    // animation to play out.
    // midway runs halfway through the drag.
    void DragPlate(int from, int to, const std::function<void()>& midway = nullptr) {
        FoodItemDrag* piece = Items().FoodItemDrags.at(from);
        ASSERT_NE(piece, nullptr);
        Vector2 a = RectConversions::ScreenCenterOf(piece->transform());
        Vector2 b = RectConversions::ScreenCenterOf(Main()->slots.at(to)->transform());
        EventSystem::Current().QueueDrag(a, b, 12);
        engine_->RunFrames(7);
        if (midway) midway();
        RunSeconds(1.0f);
    }
    // From the menu to the moment the player may act on the first day.
    void StartDay() {
        auto* menu = Open<GameSelectPanel>();
        ASSERT_NE(menu, nullptr);
        Click(menu->startBtn);
        ASSERT_TRUE(RunUntil([this] { return Serving(); }, 10));
    }

    LogCapture log;
    bool showIntroductions = false;

  private:
    TempDir saves_;
    ScopedDataDirectory data_;
    std::unique_ptr<Engine> engine_;
    bool booted_ = false;
};
