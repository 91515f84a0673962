/*
 * Drives the audio manager on a running engine with a silent output whose clock is the engine's
 * unscaled time, so clips end after simulated frames and not after real seconds. The tests request
 * sounds by name and then follow the players: listed by the manager and placed under its container
 * while in use, inactive in the pool's Audio folder once released. Each test creates the manager
 * itself, because an asset provider that hides clips has to be set before the manager loads them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "engine/assets/AssetProvider.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SilentAudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "services/AudioDef.h"
#include "services/AudioManager.h"
#include "services/PoolManager.h"
#include "services/ServiceComponents.h"
#include "support/LogCapture.h"

namespace {

constexpr float kDt = 1.0f / 60;

// The game's assets with some audio clips left out.
class HidingProvider : public IAssetProvider {
  public:
    explicit HidingProvider(std::set<std::string> hidden) : hidden_(std::move(hidden)) {}
    std::optional<std::vector<uint8_t>> Read(AssetKind kind, const std::string& name) override {
        // A hidden clip gives the empty result, and Exists below agrees with it, so both ways of
        // asking tell the same story.
        if (Hidden(kind, name)) return std::nullopt;
        return inner_.Read(kind, name);
    }
    bool Exists(AssetKind kind, const std::string& name) override {
        return !Hidden(kind, name) && inner_.Exists(kind, name);
    }
    // Names are passed on unfiltered: a hidden clip is still listed although it cannot be read.
    std::vector<std::string> Names(AssetKind kind) override { return inner_.Names(kind); }

  private:
    // Just audio is hidden, so an asset of another kind with the same name stays readable.
    bool Hidden(AssetKind kind, const std::string& name) const {
        return kind == AssetKind::Audio && hidden_.count(name);
    }
    FolderAssetProvider inner_{Assets::DefaultRoot()};
    std::set<std::string> hidden_;
};

class AudioManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);  // should anything open the device
        RegisterServiceComponents();
        // TearDown leaves the provider in place, so one set by an earlier test is dropped here.
        Assets::SetProvider(nullptr);
        // The pool is shared by the whole process; players from an earlier test would distort the
        // checks of reuse and child order.
        PoolManager::Instance().Clear();
        // Sounds last their clips' length on the engine's clock.
        AudioOutput::Set(
            std::make_unique<SilentAudioOutput>([this] { return double(engine.unscaledTime()); }));
    }
    // The clock given to the output reads engine through this fixture, so the output has to be
    // replaced before the fixture's members are destroyed.
    void TearDown() override {
        PoolManager::Instance().Clear();
        AudioOutput::Set(nullptr);
    }
    AudioManager* Create() {
        GameObject* app = GameObject::Create("GameApp");
        // Without this the manager would go away with the old scene when a test replaces the
        // scenes.
        app->SetSurvivesSceneLoads();
        return app->AddComponent<AudioManager>();
    }
    // Players of a clip name in use.
    std::vector<AudioSource*> PlayersOf(const std::string& name) {
        std::vector<AudioSource*> out;
        // References without a living player or without a clip are skipped. Names are those of the
        // clips, which differ from some constants: Music::Main1 plays "main" and Music::Main2
        // plays "main1".
        for (auto& ref : audio->audioSourcesList())
            if (ref && ref->clip() && ref->clip()->name == name) out.push_back(ref.get());
        return out;
    }
    // A player counts as pooled when it is a direct child of the Audio folder and inactive. Before
    // the pool has a root or that folder, the answer is false.
    bool InPool(AudioSource* s) {
        GameObject* root = PoolManager::Instance().root();
        GameObject* folder = root ? root->Find("Audio") : nullptr;
        return folder && s->gameObject()->parent() == folder && !s->gameObject()->activeSelf();
    }

    Engine engine;
    AudioManager* audio = nullptr;
};

TEST_F(AudioManagerTest, LoadsEveryClipWithMissingOnesAsEmptyEntries) {
    // One effect and one piece of music are hidden, so both lists are covered.
    Assets::SetProvider(std::make_unique<HidingProvider>(std::set<std::string>{"win", "main1"}));
    audio = Create();
    EXPECT_EQ(AudioManager::Instance(), audio);
    const auto& clips = audio->audioClipsDic();
    // The total equals the sum of both lists, so no name may appear twice. With the check of each
    // name below, this also rules out extra entries.
    EXPECT_EQ(clips.size(), AudioDef::Music::All.size() + AudioDef::FxSound::All.size());
    std::vector<std::string> names(AudioDef::Music::All.begin(), AudioDef::Music::All.end());
    names.insert(names.end(), AudioDef::FxSound::All.begin(), AudioDef::FxSound::All.end());
    for (const std::string& name : names) {
        // ASSERT keeps at from throwing on an absent name. A clip that could not be read has an
        // entry holding null.
        ASSERT_EQ(clips.count(name), 1u) << name;
        bool hidden = name == "win" || name == "main1";
        EXPECT_EQ(clips.at(name) == nullptr, hidden) << name;
    }

    GameObject* container = audio->audioContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->name(), "[AudioContainer]");
    EXPECT_TRUE(container->survivesSceneLoads());

    // Instance is null right after Destroy, with no frame in between, while the container lives on
    // because it is not part of the manager's object.
    GameObject::Destroy(audio->gameObject());
    EXPECT_EQ(AudioManager::Instance(), nullptr);
    // A later manager finds the container that is already there.
    EXPECT_EQ(Create()->audioContainer(), container);
}

TEST_F(AudioManagerTest, NamesWithoutAClipAndTheSwitchOffPlayNothing) {
    Assets::SetProvider(std::make_unique<HidingProvider>(std::set<std::string>{"win"}));
    audio = Create();
    struct Case {
        const char* name;
        // The cases are a real clip with the switch off, an unknown name, a known name whose clip
        // is hidden, and an empty name.
        bool play;
    } cases[] = {{"merge", false}, {"no_such_clip", true}, {"win", true}, {"", true}};
    LogCapture log;
    for (const Case& c : cases) {
        audio->PlayAudioByName(c.name, c.play, 1, false);
        EXPECT_TRUE(audio->audioSourcesList().empty()) << c.name;
        EXPECT_FALSE(audio->IsAudioPlaying(c.name));
        // With no player for the name, stop, pause and resume must do nothing and log nothing.
        audio->StopAudioByName(c.name);
        audio->PauseAudioByName(c.name);
        audio->ResumeAudioByName(c.name);
    }
    // No player object was even created, which the empty list alone would not show.
    EXPECT_EQ(audio->audioContainer()->childCount(), 0);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(AudioManagerTest, TwoRequestsForOneEffectInAFramePlayOnTwoPlayers) {
    audio = Create();
    audio->PlayAudioByName(AudioDef::FxSound::merge, true, 1, false);
    audio->PlayAudioByName(AudioDef::FxSound::merge, true, 1, false);
    engine.Step(kDt);
    auto players = PlayersOf("merge");
    ASSERT_EQ(players.size(), 2u);
    // Each request gets its own object, so the second sound neither restarts nor cuts off the
    // first.
    EXPECT_NE(players[0]->gameObject(), players[1]->gameObject());
    for (AudioSource* p : players) {
        EXPECT_TRUE(p->isPlaying());
        EXPECT_EQ(p->gameObject()->parent(), audio->audioContainer());
        EXPECT_FALSE(p->loop());
    }
    EXPECT_TRUE(audio->IsAudioPlaying("merge"));
}

TEST_F(AudioManagerTest, StoppingTheBoardMusicLeavesEffectsPlaying) {
    audio = Create();
    audio->PlayAudioByName(AudioDef::Music::Main2, true, 1, true);
    audio->PlayAudioByName(AudioDef::FxSound::lose, true, 1, false);
    // The music is requested on both sides of the effect, so stopping it has to remove two players
    // and leave the one started between them.
    audio->PlayAudioByName(AudioDef::Music::Main2, true, 1, true);
    engine.Step(kDt);
    auto music = PlayersOf("main1");
    ASSERT_EQ(music.size(), 2u);
    AudioSource* effect = PlayersOf("lose").at(0);

    audio->StopAudioByName(AudioDef::Music::Main2);
    for (AudioSource* m : music) {
        EXPECT_FALSE(m->isPlaying());
        EXPECT_TRUE(InPool(m));
    }
    ASSERT_EQ(audio->audioSourcesList().size(), 1u);
    EXPECT_EQ(audio->audioSourcesList()[0].get(), effect);
    EXPECT_TRUE(effect->isPlaying());
    // One more frame shows that the per-frame release of ended players does not take the effect
    // either.
    engine.Step(kDt);
    EXPECT_TRUE(effect->isPlaying());
}

TEST_F(AudioManagerTest, AnEndedEffectsPlayerIsBackInThePoolWithinOneFrameAndReused) {
    audio = Create();
    audio->PlayAudioByName(AudioDef::FxSound::tap, true, 1, false);
    audio->PlayAudioByName(AudioDef::Music::Main1, true, 1, true);
    AudioSource* tap = PlayersOf("tap").at(0);
    AudioSource* music = PlayersOf("main").at(0);
    int frames = 0;
    // The limit of 600 frames, 10 seconds at 60 per second, ends the loop should the clip never
    // finish.
    while (tap->isPlaying() && frames < 600) {
        engine.Step(kDt);
        ++frames;
        if (tap->isPlaying()) {
            EXPECT_FALSE(InPool(tap));
        }
    }
    ASSERT_FALSE(tap->isPlaying());
    // The clip may end after the manager has looked at its players in that frame, so one further
    // frame is allowed for the release.
    engine.Step(kDt);
    EXPECT_TRUE(InPool(tap));
    ASSERT_EQ(audio->audioSourcesList().size(), 1u);
    EXPECT_EQ(audio->audioSourcesList()[0].get(), music);  // looping music keeps its player

    audio->PlayAudioByName(AudioDef::FxSound::coinend, true, 1, false);
    // The same pointer shows that the pooled player was reused, and its parent shows that it moved
    // back under the container.
    EXPECT_EQ(PlayersOf("coinend").at(0), tap);
    EXPECT_TRUE(tap->isPlaying());
    EXPECT_EQ(tap->gameObject()->parent(), audio->audioContainer());
}

TEST_F(AudioManagerTest, APausedEffectIsFreedNextFrameWhilePausedMusicKeepsItsPlayer) {
    audio = Create();
    audio->PlayAudioByName(AudioDef::Music::Main1, true, 1, true);
    audio->PlayAudioByName(AudioDef::FxSound::win, true, 1, false);
    AudioSource* music = PlayersOf("main").at(0);
    AudioSource* win = PlayersOf("win").at(0);
    audio->PauseAudioByName(AudioDef::Music::Main1);
    audio->PauseAudioByName(AudioDef::FxSound::win);
    EXPECT_FALSE(audio->IsAudioPlaying("main"));
    // A player that is neither playing nor looping is released, so a paused effect is lost and
    // cannot be resumed. Looping music is exempt and keeps its player while paused.
    engine.Step(kDt);
    EXPECT_TRUE(InPool(win));
    EXPECT_TRUE(PlayersOf("win").empty());
    ASSERT_EQ(PlayersOf("main").size(), 1u);
    // Half a second of frames gives the release many chances to take the paused music.
    engine.RunFrames(30, kDt);
    audio->ResumeAudioByName(AudioDef::Music::Main1);
    EXPECT_TRUE(audio->IsAudioPlaying("main"));
    EXPECT_EQ(PlayersOf("main").at(0), music);
}

TEST_F(AudioManagerTest, StopAllParksEveryPlayerLastToFirstAndMusicSurvivesSceneLoads) {
    audio = Create();
    audio->PlayAudioByName(AudioDef::Music::Main2, true, 1, true);
    engine.ReplaceScenes("Game");
    engine.Step(kDt);
    ASSERT_EQ(PlayersOf("main1").size(), 1u);
    EXPECT_TRUE(audio->IsAudioPlaying("main1"));

    audio->PlayAudioByName(AudioDef::FxSound::ding, true, 1, false);
    audio->PlayAudioByName(AudioDef::FxSound::uishow, true, 1, false);
    std::vector<GameObject*> started;
    // The objects are noted before the stop, because the list is empty afterwards.
    for (auto& ref : audio->audioSourcesList()) started.push_back(ref->gameObject());
    audio->StopAllAudio();
    EXPECT_TRUE(audio->audioSourcesList().empty());
    GameObject* folder = PoolManager::Instance().root()->Find("Audio");
    ASSERT_EQ(folder->childCount(), 3);
    // The last player started is parked first: child 0 is started[2], the uishow effect, and child
    // 2 is started[0], the music.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(folder->GetChild(i), started[2 - i]);
    for (GameObject* g : started) EXPECT_FALSE(g->GetComponent<AudioSource>()->isPlaying());
}

}  // namespace
