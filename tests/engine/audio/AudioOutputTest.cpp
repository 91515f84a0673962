/*
 * Runs one set of contract tests against two audio outputs: a silent one whose clock the test
 * moves, and the SDL mixer on the dummy driver, which runs in real time. Separate tests then cover
 * how the silent output counts pauses and what OpenDevice falls back to when a driver is missing.
 * As the mixer can be open only once, each output is closed before the next is opened.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "AudioTestClips.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/SdlMixerOutput.h"
#include "engine/audio/SilentAudioOutput.h"
#include "support/LogCapture.h"

namespace {

// Never needs a real device: the SDL output runs on the dummy driver.
void UseDummyDriver() {
    // The last argument replaces a value that is already set, which the final test relies on after
    // naming a driver that does not exist.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

struct Backend {
    const char* name;
    // The silent backend keeps a reference to this clock and reads it later, so the clock must
    // outlive the output. In the fixture it does: clock is declared before out, and TearDown
    // destroys the output first.
    std::function<std::unique_ptr<IAudioOutput>(double& clock)> make;
};

const Backend kBackends[] = {
    {"silent", [](double& clock) { return std::make_unique<SilentAudioOutput>([&clock] { return clock; }); }},
    {"sdl_dummy",
     [](double&) -> std::unique_ptr<IAudioOutput> {
         UseDummyDriver();
         std::string error;
         return SdlMixerOutput::Open(error);
     }},
};

class AudioOutputContract : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        AudioOutput::Set(nullptr);  // the mixer can be open only once
        out = GetParam().make(clock);
        ASSERT_NE(out, nullptr);
    }
    void TearDown() override { out.reset(); }
    double clock = 0;
    std::unique_ptr<IAudioOutput> out;
    AudioClip shortClip = MakeWavClip("short", 0.1);
    // Thirty seconds is far longer than a test takes, so this clip does not run out by itself
    // while the dummy driver plays in real time.
    AudioClip longClip = MakeWavClip("long", 30);
};

TEST_P(AudioOutputContract, PauseResumeAndStopAnswerThroughIsPlaying) {
    AudioVoice v = out->Play(longClip, 0.5f, false);
    ASSERT_TRUE(v.valid());
    EXPECT_TRUE(out->IsPlaying(v));
    out->Pause(v);
    EXPECT_FALSE(out->IsPlaying(v));
    out->Resume(v);
    EXPECT_TRUE(out->IsPlaying(v));
    out->Stop(v);
    EXPECT_FALSE(out->IsPlaying(v));
    out->Resume(v);  // a stopped voice stays stopped
    EXPECT_FALSE(out->IsPlaying(v));
    EXPECT_FALSE(out->IsPlaying(AudioVoice{}));
}

TEST_P(AudioOutputContract, AStaleHandleNeverReachesTheSoundThatReusedItsChannel) {
    AudioVoice first = out->Play(longClip, 1, true);
    out->Stop(first);
    AudioVoice second = out->Play(longClip, 1, true);
    ASSERT_TRUE(second.valid());
    // By now the second sound may occupy the channel the first one had. Commands sent through the
    // old handle must have no effect on it.
    out->Pause(first);
    out->Stop(first);
    EXPECT_FALSE(out->IsPlaying(first));
    EXPECT_TRUE(out->IsPlaying(second));
}

TEST_P(AudioOutputContract, ManySoundsAtOnceAllPlay) {
    std::vector<AudioVoice> voices;
    // Three times the number of channels the mixer starts with, so it has to make room for more
    // instead of refusing or cutting off sounds.
    for (int i = 0; i < 3 * SdlMixerOutput::kInitialChannels; ++i)
        voices.push_back(out->Play(longClip, 1, i % 2 == 0));
    for (AudioVoice v : voices) EXPECT_TRUE(out->IsPlaying(v));
    // Paused sounds keep their place while new ones start.
    out->Pause(voices[0]);
    AudioVoice extra = out->Play(shortClip, 1, false);
    EXPECT_TRUE(out->IsPlaying(extra));
    out->Resume(voices[0]);
    EXPECT_TRUE(out->IsPlaying(voices[0]));
}

TEST_P(AudioOutputContract, AClipThatCannotBeDecodedPlaysNothingAndIsReportedOnce) {
    LogCapture log;
    AudioClip junk{"junk", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v'}};
    EXPECT_FALSE(out->Play(junk, 1, false).valid());
    // The second attempt asks for a loop, yet the single warning counted below covers both. A good
    // clip played afterwards shows that the output still works.
    EXPECT_FALSE(out->Play(junk, 1, true).valid());
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
    EXPECT_TRUE(log.HasPrefix(LogLevel::Warning, "Cannot decode the audio clip 'junk'"));
    EXPECT_TRUE(out->IsPlaying(out->Play(longClip, 1, false)));
}

TEST_P(AudioOutputContract, AOneShotEndsWhileALoopStartedWithItGoesOn) {
    AudioVoice once = out->Play(shortClip, 1, false);
    AudioVoice loop = out->Play(shortClip, 1, true);
    // The silent clock moves by hand; the dummy driver consumes sound in real time.
    for (int i = 0; i < 500 && out->IsPlaying(once); ++i) {
        // On the silent clock the 0.1 second clip is over after about five steps. The limit of 500
        // rounds, 10 seconds of that clock or at least 5 real seconds on the dummy driver, ends
        // the test if a sound never stops.
        clock += 0.02;
        // The name is a plain character pointer, so one side is made a std::string to compare the
        // text and not the addresses.
        SDL_Delay(GetParam().name == std::string("silent") ? 0 : 10);
    }
    EXPECT_FALSE(out->IsPlaying(once));
    EXPECT_TRUE(out->IsPlaying(loop));
}

INSTANTIATE_TEST_SUITE_P(Backends, AudioOutputContract, ::testing::ValuesIn(kBackends),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SilentAudioOutput, AOneShotLastsItsClipsLengthNotCountingPauses) {
    double now = 10;
    SilentAudioOutput out([&now] { return now; });
    AudioClip clip = MakeWavClip("half", 0.5);
    EXPECT_NEAR(out.Duration(clip), 0.5, 1e-4);
    AudioVoice v = out.Play(clip, 1, false);
    // The clip started at 10 and is paused with 0.3 of its 0.5 seconds played. Resumed at 50 it
    // has 0.2 left and ends at 50.2, between the two checks below.
    now = 10.3;
    out.Pause(v);
    now = 50;
    out.Resume(v);
    now = 50.19;
    EXPECT_TRUE(out.IsPlaying(v));
    now = 50.21;
    EXPECT_FALSE(out.IsPlaying(v));
    out.Resume(v);  // an ended sound does not come back
    EXPECT_FALSE(out.IsPlaying(v));
}

TEST(AudioOutputOpen, WithoutADeviceFallsBackToTheDummyDriverThenToSilenceWithOneLine) {
    AudioOutput::Set(nullptr);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        LogCapture log;
        // The driver named in the environment cannot open, so the fallback passed here is used.
        auto out = AudioOutput::OpenDevice("dummy");
        EXPECT_EQ(out->Name(), "dummy");
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(log.HasPrefix(LogLevel::Warning, "No audio device ("));
    }
    {
        LogCapture log;
        auto out = AudioOutput::OpenDevice("no-such-fallback");
        EXPECT_EQ(out->Name(), "silent");
        // Both the device and the fallback failed, but they share a single warning.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(log.HasPrefix(LogLevel::Warning, "No audio output ("));
        AudioClip clip = MakeWavClip("c", 5);
        EXPECT_TRUE(out->IsPlaying(out->Play(clip, 1, false)));
    }
    UseDummyDriver();
    {
        LogCapture log;
        // No output is set at this point, so Get opens one itself, inside the capture that expects
        // the Info line.
        EXPECT_EQ(AudioOutput::Get().Name(), "dummy");
        EXPECT_TRUE(log.Has(LogLevel::Info, "Audio output: dummy"));
        AudioOutput::Set(nullptr);
    }
}

}  // namespace
