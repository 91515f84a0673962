#pragma once
// Writes steps of a SaveFolder away from the frame. A step submitted while an earlier one still
// waits merges into it (later bytes of a file replace earlier ones, new files join at the end),
// so every file is written at most once per hand-over and the folder only ever shows the state
// at the end of some submitted step. A step that fails stays queued and is tried again after
// a pause, merged with anything newer; the old files stay as they were meanwhile.
//
// Two kinds: one with a thread of its own, and one that writes in the caller's thread for
// platforms without threads. Both are used only from one thread (the main thread).
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/SaveFolder.h"

class SaveWriter {
public:
    virtual ~SaveWriter() = default;

    virtual void Submit(std::vector<SaveChange> step) = 0;
    // Returns once everything submitted so far is on the disk (true), or the latest try of it
    // failed (false). Does not wait out the pause between tries.
    virtual bool Flush() = 0;

    struct Status {
        std::optional<SaveFailure> failure;  // of the latest try; none after a success
        uint64_t stepsWritten = 0;
        bool waiting = false;  // something submitted is not on the disk yet
        // Submissions so far, and how many of them are on the disk (in order).
        uint64_t submitted = 0, written = 0;
    };
    virtual Status GetStatus() = 0;

    // Seconds between tries of a step that failed.
    static constexpr double kRetryPause = 1.0;
    static std::chrono::steady_clock::duration RetryPause() {
        using Duration = std::chrono::steady_clock::duration;
        return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(kRetryPause));
    }

    static std::unique_ptr<SaveWriter> Threaded(std::shared_ptr<SaveFolder> folder);
    static std::unique_ptr<SaveWriter> Inline(std::shared_ptr<SaveFolder> folder);
};

// The step that results from b submitted after a (both in submission order).
void MergeSaveSteps(std::vector<SaveChange>& a, std::vector<SaveChange>&& b);
