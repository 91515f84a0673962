/*
 * Plays clips through an AudioSource on top of a silent output whose time is the member now, so
 * time passes only when a test assigns it. The source reaches that output through the global
 * AudioOutput, which SetUp fills and TearDown empties.
 */
#include <gtest/gtest.h>

#include <memory>

#include "AudioTestClips.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SilentAudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "support/LogCapture.h"

namespace {

class AudioSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The clock function holds a pointer to this fixture, so the output has to be removed in
        // TearDown, before the fixture is destroyed.
        AudioOutput::Set(std::make_unique<SilentAudioOutput>([this] { return now; }));
        source = GameObject::Create("player")->AddComponent<AudioSource>();
    }
    void TearDown() override { AudioOutput::Set(nullptr); }
    double now = 0;
    Engine engine;
    AudioSource* source = nullptr;
    AudioClip clip = MakeWavClip("clip", 1.0);
};

TEST_F(AudioSourceTest, PlaysPausesResumesAndStops) {
    source->Play();  // no clip yet
    EXPECT_FALSE(source->isPlaying());
    source->SetClip(&clip);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PlayRestartsAndLoopTakesEffectThen) {
    source->SetClip(&clip);
    source->Play();
    now = 0.8;
    source->Play();  // from the start again
    // The clip lasts 1 second. Without the restart it would have ended at 1.0; started again at
    // 0.8 it ends at 1.8, so it plays at 1.5 and is over at 1.9.
    now = 1.5;
    EXPECT_TRUE(source->isPlaying());
    now = 1.9;
    EXPECT_FALSE(source->isPlaying());
    source->SetLoop(true);
    source->Play();
    now = 100;
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, DeactivatingTheObjectSilencesItForGood) {
    source->SetClip(&clip);
    // A loop has no end of its own, so the silence checked below can only come from deactivating
    // the object.
    source->SetLoop(true);
    source->Play();
    source->gameObject()->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    source->gameObject()->SetActive(true);
    EXPECT_FALSE(source->isPlaying());

    source->gameObject()->SetActive(false);
    LogCapture log;
    source->Play();  // nothing would ever stop it
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log.Has(LogLevel::Warning, "Cannot play a disabled audio source on player"));
}

TEST_F(AudioSourceTest, OneShotsOverlapAndStopWithTheSource) {
    AudioClip blip = MakeWavClip("blip", 0.3);
    source->PlayOneShot(&blip);
    now = 0.2;
    source->PlayOneShot(&blip);
    // The first blip ended at 0.3, and the second, started at 0.2, lasts until 0.5.
    now = 0.4;
    EXPECT_TRUE(source->isPlaying());  // the second one
    now = 0.6;
    EXPECT_FALSE(source->isPlaying());
    source->PlayOneShot(&blip);
    // The clock has not moved since this blip began, so it falls silent because of Stop and not by
    // reaching its end.
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

}  // namespace
