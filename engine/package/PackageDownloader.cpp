/*
 * Fetches a list of bundle files with a limited number of transfers in flight. BeginDownload
 * queues a job for each file not yet kept. OnUpdate, run once per frame, hands ended transfers to
 * Finish, queues retries and passes jobs that are due to Launch. A job sits in queue_ while it
 * waits and in running_ while its transfer is active. done_ and the two done counters outlive a
 * failure or an abort, so a restart skips the files already kept.
 */
#include "engine/package/PackageDownloader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/package/HttpClient.h"
#include "engine/package/PackageServices.h"

namespace fs = std::filesystem;

PackageDownloader::PackageDownloader(std::vector<BundleRecord> files, fs::path cacheFolder,
                                     std::shared_ptr<IContentServer> server, int maxConcurrent, int retries,
                                     int timeoutSeconds, UpdateSettings settings)
    : files_(std::move(files)),
      done_(files_.size(), false),
      folder_(std::move(cacheFolder)),
      server_(std::move(server)),
      maxConcurrent_(std::max(1, maxConcurrent)),
      retries_(std::max(0, retries)),
      timeout_(std::max(1, timeoutSeconds)),
      settings_(std::move(settings)) {
    // Each size is capped at INT64_MAX / 4096 before the cast, so a huge declared size cannot turn
    // negative and up to 4096 such files add up without overflow.
    for (auto& f : files_) totalBytes_ += static_cast<int64_t>(std::min<uint64_t>(f.size, INT64_MAX / 4096));
}

PackageDownloader::~PackageDownloader() {
    StopAll();
}

fs::path PackageDownloader::PartFile(const fs::path& folder, const std::string& fileName) {
    return folder / (fileName + ".download");
}

double PackageDownloader::Now() const {
    // The game's clock, so that headless runs pause by frames; without an engine, the wall clock.
    if (Engine* e = Engine::Current()) return e->unscaledTime();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Kept files count with their declared size, running ones with what has arrived, capped at that
// size. The sum can fall: a 1000 byte file cut off at 600 counts as 0 while it waits for its next
// attempt.
int64_t PackageDownloader::CurrentDownloadBytes() const {
    int64_t n = doneBytes_;
    for (auto& j : running_)
        if (j.transfer)
            n += static_cast<int64_t>(std::min<uint64_t>(j.transfer->received(), files_[j.file].size));
    return n;
}

// Does nothing while a begun download is processing or once it has succeeded. The object must be
// owned by a shared_ptr, as shared_from_this throws otherwise. After a failure, Reopen has to come
// before Succeed or OnUpdate, because SetStatus ignores an operation that has ended.
void PackageDownloader::BeginDownload() {
    if (Status() == OperationStatus::Processing && begun_) return;
    if (Status() == OperationStatus::Succeeded) return;
    queue_.clear();
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (!done_[i]) queue_.push_back(Job{i, 0, 0, nullptr});
    begun_ = true;
    if (Status() == OperationStatus::None)
        OperationRunner::Start(std::static_pointer_cast<PackageOperation>(shared_from_this()));
    else if (Status() == OperationStatus::Failed)
        Reopen();
    // No real count is -1, so the next ReportProgress calls back even if nothing has arrived yet.
    reportedCount_ = -1;
    if (queue_.empty()) {
        ReportProgress();
        Succeed();
        return;
    }
    // Launches the first transfers now instead of a frame later.
    OnUpdate();
}

void PackageDownloader::Launch(Job job) {
    const BundleRecord& r = files_[job.file];
    // With 3 retries, attempts 0 to 3 go to the main, fallback, main and fallback address.
    bool fallback = job.attempt % 2 == 1;  // the next attempt goes to the other address, then back
    HttpRequest request;
    request.url = server_ ? (fallback ? server_->GetRemoteFallbackURL(r.fileName) : server_->GetRemoteMainURL(r.fileName))
                          : std::string();
    request.file = PartFile(folder_, r.fileName);
    request.maxBytes = r.size;
    request.resume = true;
    // The caller's timeout can only shorten the limits from the settings: with a timeout of 10, a
    // connect limit of 15 becomes 10 and one of 5 stays 5.
    request.connectTimeoutSeconds = std::min(timeout_, settings_.connectTimeoutSeconds);
    request.lowSpeedBytesPerSecond = settings_.lowSpeedBytesPerSecond;
    request.lowSpeedSeconds = std::min(timeout_, settings_.lowSpeedSeconds);
    job.transfer = HttpClient::Instance().Get(std::move(request));
    running_.push_back(std::move(job));
}

// Judges one ended transfer and settles what becomes of its partial file. Kept needs both the
// received size and the hash to match the record. In the other outcomes error holds the reason,
// which OnUpdate shows only if the file has no attempt left.
PackageDownloader::Outcome PackageDownloader::Finish(const BundleRecord& r, HttpTransfer& t, std::string& error) {
    std::error_code ec;
    const fs::path& part = t.request.file;
    auto drop = [&] {
        fs::remove(part, ec);
        fs::remove(HttpClient::ValidatorFile(part), ec);
    };
    if (!t.ok) {
        error = t.error;
        if (t.failure == HttpFailure::Write) {
            drop();
            return Outcome::WriteFailed;
        }
        // A transfer cut off keeps its part for the next attempt to continue; anything else
        // starts over.
        if (t.failure != HttpFailure::Network) drop();
        return Outcome::Retry;
    }
    // A file of the wrong length would fail the hash as well; testing the size first gives an
    // error with both numbers, such as "size 900 instead of 1000".
    if (t.received() != r.size) {
        error = "size " + std::to_string(t.received()) + " instead of " + std::to_string(r.size);
    } else if (t.sha256 != r.sha256) {
        error = "hash does not match the manifest";
    } else {
        fs::rename(part, folder_ / r.fileName, ec);
        fs::remove(HttpClient::ValidatorFile(part), ec);
        if (!ec) return Outcome::Kept;
        error = "cannot keep " + r.fileName + ": " + ec.message();
    }
    // Without this the next attempt would resume from the same bad bytes and fail again.
    drop();
    return Outcome::Retry;
}

void PackageDownloader::OnUpdate() {
    if (!begun_) return;
    std::string failedFile, failedError;
    int writeError = 0;
    bool writeFailed = false;
    // The index moves on only past a job that stays, since erasing one brings the next job into
    // the same place.
    for (std::size_t i = 0; i < running_.size();) {
        Job& job = running_[i];
        if (!job.transfer->done) {
            ++i;
            continue;
        }
        const BundleRecord& r = files_[job.file];
        std::string error;
        Outcome outcome = Finish(r, *job.transfer, error);
        if (outcome == Outcome::Kept) {
            done_[job.file] = true;
            ++doneCount_;
            doneBytes_ += static_cast<int64_t>(r.size);
        } else if (outcome == Outcome::Retry && job.attempt < retries_) {
            // The pause doubles with each attempt: a retryDelaySeconds of 2 gives 2, 4 and 8
            // seconds after attempts 0, 1 and 2. The job goes to the front, ahead of files not yet
            // started.
            double pause = settings_.retryDelaySeconds * std::pow(2.0, job.attempt);
            queue_.insert(queue_.begin(), Job{job.file, job.attempt + 1, Now() + pause, nullptr});
        } else if (failedFile.empty()) {
            // Only the first file to fail for good in this pass is reported. The loop still goes
            // on, so other files that finished in the same frame are counted.
            failedFile = r.fileName;
            failedError = error;
            writeFailed = outcome == Outcome::WriteFailed;
            writeError = job.transfer->writeError;
        }
        // job refers to an element of running_, so it must not be used after this.
        running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (!failedFile.empty()) {
        // Stopping comes before the callbacks, so they see no transfer running. The status is
        // still Processing in them, so BeginDownload called from one returns at once; a restart
        // works from a completion callback, which Fail runs after changing the status.
        StopAll();
        ReportProgress();
        if (writeFailed && onSaveError_)
            onSaveError_(failedFile, writeError, failedError);
        else if (onError_)
            onError_(failedFile, failedError);
        Fail("file " + failedFile + " failed: " + failedError,
             writeFailed ? FailureKind::Write : FailureKind::Network, writeError);
        return;
    }
    double now = Now();
    // A job whose pause is not over is passed over, so that it does not hold up the files behind
    // it.
    for (std::size_t i = 0; i < queue_.size() && static_cast<int>(running_.size()) < maxConcurrent_;) {
        if (queue_[i].notBefore > now) {
            ++i;
            continue;
        }
        Job next = queue_[i];
        queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(i));
        Launch(std::move(next));
    }
    ReportProgress();
    // A job waiting for its retry is still in queue_ and keeps the operation open.
    if (running_.empty() && queue_.empty()) Succeed();
}

void PackageDownloader::OnAbort() {
    StopAll();
    begun_ = false;
}

void PackageDownloader::StopAll() {
    // Parts stay: a later start continues them.
    for (auto& j : running_)
        if (j.transfer) HttpClient::Instance().Abort(j.transfer);
    running_.clear();
    queue_.clear();
}

void PackageDownloader::ReportProgress() {
    int64_t bytes = CurrentDownloadBytes();
    if (bytes == reportedBytes_ && doneCount_ == reportedCount_) return;
    reportedBytes_ = bytes;
    reportedCount_ = doneCount_;
    if (onProgress_) onProgress_(TotalDownloadCount(), doneCount_, totalBytes_, bytes);
}
