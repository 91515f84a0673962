// The writer with a thread of its own (see SaveWriter.h). The browser build, whose pages have no
// threads unless cross-origin isolated, replaces this file with web/ThreadedSaveWriter.cpp.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/core/SaveWriter.h"

namespace {

using Clock = std::chrono::steady_clock;

// mutex_ guards the queue, the counters and the flags. The thread releases it during Commit, so
// Submit does not wait for the disk. wake_ tells the thread of work, done_ tells Flush that a try
// has ended.
class ThreadedSaveWriter final : public SaveWriter {
public:
    explicit ThreadedSaveWriter(std::shared_ptr<SaveFolder> folder)
        : folder_(std::move(folder)), thread_([this] { Run(); }) {}

    ~ThreadedSaveWriter() override {
        Flush();
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void Submit(std::vector<SaveChange> step) override {
        // An empty step must not be counted: with nothing queued the thread would have nothing to
        // commit, written_ would stay behind submitted_ and Flush would not return.
        if (step.empty()) return;
        {
            std::lock_guard lock(mutex_);
            MergeSaveSteps(queued_, std::move(step));
            ++submitted_;
        }
        wake_.notify_all();
    }

    bool Flush() override {
        std::unique_lock lock(mutex_);
        if (written_ == submitted_) return true;
        const uint64_t triesBefore = tries_;
        urgent_ = true;
        wake_.notify_all();
        // failure_ may be left from an earlier try, so it counts only if a try has ended since
        // this call began.
        done_.wait(lock, [&] { return written_ == submitted_ || (failure_ && tries_ > triesBefore); });
        return written_ == submitted_;
    }

    Status GetStatus() override {
        std::lock_guard lock(mutex_);
        return Status{failure_, stepsWritten_, written_ != submitted_, submitted_, written_};
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || !queued_.empty(); });
            if (queued_.empty()) return;  // stopping with nothing left
            if (failure_ && !urgent_) {
                // The pause after a failure, cut short when someone waits for the disk.
                wake_.wait_until(lock, retryAt_, [&] { return stop_ || urgent_; });
                // The destructor has already flushed, so a step that still fails is not tried
                // again.
                if (stop_ && !urgent_) return;
                if (!urgent_ && Clock::now() < retryAt_) continue;
            }
            // Cleared before the commit, so a Flush arriving during it sets the flag again and,
            // should this try fail, the next one follows without the pause.
            urgent_ = false;
            std::vector<SaveChange> step = std::move(queued_);
            // A moved-from vector has no promised content, and Submit may merge into it as soon as
            // the lock is released.
            queued_.clear();
            // Steps submitted during the commit are not part of it: with submitted_ at 5 here and
            // 7 afterwards, success sets written_ to 5 and the other two stay queued.
            const uint64_t covers = submitted_;
            lock.unlock();
            std::optional<SaveFailure> failure = folder_->Commit(step);
            lock.lock();
            ++tries_;
            if (failure) {
                // Back in front of anything submitted meanwhile.
                MergeSaveSteps(step, std::move(queued_));
                // Merged the other way round, the older bytes of a file would overwrite the newer
                // ones.
                queued_ = std::move(step);
                failure_ = std::move(failure);
                retryAt_ = Clock::now() + RetryPause();
            } else {
                failure_.reset();
                written_ = covers;
                ++stepsWritten_;
            }
            done_.notify_all();
        }
    }

    std::shared_ptr<SaveFolder> folder_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<SaveChange> queued_;
    uint64_t submitted_ = 0, written_ = 0, tries_ = 0, stepsWritten_ = 0;
    std::optional<SaveFailure> failure_;
    Clock::time_point retryAt_{};
    bool urgent_ = false, stop_ = false;
    std::thread thread_;  // last: starts once everything above exists
};

}  // namespace

std::unique_ptr<SaveWriter> SaveWriter::Threaded(std::shared_ptr<SaveFolder> folder) {
    return std::make_unique<ThreadedSaveWriter>(std::move(folder));
}
