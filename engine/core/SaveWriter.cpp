/*
 * Merges submitted save steps and writes them in the caller's thread. Submit folds a step into the
 * queue and tries the whole queue at once, unless the latest try failed and its pause still runs;
 * Flush tries whatever the pause. The queue is cleared only after a successful commit, so a failed
 * step is retried together with newer changes.
 */
#include "engine/core/SaveWriter.h"

#include <chrono>

using Clock = std::chrono::steady_clock;

// With a = {x:1, y:2} and b = {y:3, z:4}, a becomes {x:1, y:3, z:4}.
void MergeSaveSteps(std::vector<SaveChange>& a, std::vector<SaveChange>&& b) {
    for (SaveChange& change : b) {
        bool replaced = false;
        for (SaveChange& old : a)
            if (old.name == change.name) {
                old.bytes = std::move(change.bytes);
                replaced = true;
                break;
            }
        if (!replaced) a.push_back(std::move(change));
    }
}

namespace {

class InlineSaveWriter final : public SaveWriter {
public:
    explicit InlineSaveWriter(std::shared_ptr<SaveFolder> folder) : folder_(std::move(folder)) {}
    ~InlineSaveWriter() override { Flush(); }

    void Submit(std::vector<SaveChange> step) override {
        if (step.empty()) return;
        MergeSaveSteps(queued_, std::move(step));
        ++submitted_;
        // No timer retries a failed step: during the pause it just stays queued until a later
        // Submit or Flush.
        if (!failure_ || Clock::now() >= retryAt_) Try();
    }

    bool Flush() override {
        if (!queued_.empty()) Try();
        return queued_.empty();
    }

    Status GetStatus() override {
        return Status{failure_, stepsWritten_, !queued_.empty(), submitted_, queued_.empty() ? submitted_ : written_};
    }

private:
    void Try() {
        failure_ = folder_->Commit(queued_);
        if (failure_) {
            retryAt_ = Clock::now() + RetryPause();
            return;
        }
        queued_.clear();
        ++stepsWritten_;
        written_ = submitted_;
    }

    std::shared_ptr<SaveFolder> folder_;
    std::vector<SaveChange> queued_;
    uint64_t submitted_ = 0, written_ = 0;
    std::optional<SaveFailure> failure_;
    Clock::time_point retryAt_{};
    uint64_t stepsWritten_ = 0;
};

}  // namespace

std::unique_ptr<SaveWriter> SaveWriter::Inline(std::shared_ptr<SaveFolder> folder) {
    return std::make_unique<InlineSaveWriter>(std::move(folder));
}
