#pragma once
// Runs a callback after a delay in seconds of game time or in frames, on a timer object taken from
// the pool (template "Timer") and given back once the callback has run. A started timer cannot be
// cancelled; the returned Timer is for information only. A callback that throws leaves its timer
// object outside the pool.
#include <functional>

#include "engine/core/Component.h"

class Template;

class Timer : public Component {
public:
    // Callbacks run in FramePhase::AfterUpdate of the frame they fall due in; even a delay of 0
    // runs in the next frame at the earliest. Null when the "Timer" template is missing.
    static Timer* StartSecondsTimer(float delay, std::function<void()> callback);
    // frames <= 0 runs the callback at once, inside the call.
    static Timer* StartFramesTimer(int frames, std::function<void()> callback);
    // The same on this timer, without taking another one from the pool.
    Timer* StartSecondsTimerInternal(float delay, std::function<void()> callback);
    Timer* StartFramesTimerInternal(int frames, std::function<void()> callback);

    // The template "Timer", loaded each time it is read (the loader returns the same object).
    static const Template* timerPrefab();

private:
    static Timer* TakeTimer();
    Routine SecondsRoutine(float delay, std::function<void()> callback);
    Routine FramesRoutine(int frames, std::function<void()> callback);
    void ReturnToPool();
};
