#include "engine/package/PackageDownloader.h"

#include <algorithm>
#include <system_error>

#include "engine/package/HttpClient.h"
#include "engine/package/PackageServices.h"

namespace fs = std::filesystem;

PackageDownloader::PackageDownloader(std::vector<BundleRecord> files, fs::path cacheFolder,
                                     std::shared_ptr<IContentServer> server, int maxConcurrent, int retries,
                                     int timeoutSeconds)
    : files_(std::move(files)),
      done_(files_.size(), false),
      folder_(std::move(cacheFolder)),
      server_(std::move(server)),
      maxConcurrent_(std::max(1, maxConcurrent)),
      retries_(std::max(0, retries)),
      timeout_(std::max(1, timeoutSeconds)) {
    for (auto& f : files_) totalBytes_ += static_cast<int64_t>(f.size);
}

PackageDownloader::~PackageDownloader() {
    StopAll();
}

int64_t PackageDownloader::CurrentDownloadBytes() const {
    int64_t n = doneBytes_;
    for (auto& j : running_)
        if (j.transfer)
            n += static_cast<int64_t>(std::min<uint64_t>(j.transfer->received, files_[j.file].size));
    return n;
}

void PackageDownloader::BeginDownload() {
    if (Status() == OperationStatus::Processing && begun_) return;
    if (Status() == OperationStatus::Succeeded) return;
    queue_.clear();
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (!done_[i]) queue_.push_back(Job{i, retries_, false, nullptr});
    begun_ = true;
    if (Status() == OperationStatus::None)
        OperationRunner::Start(std::static_pointer_cast<PackageOperation>(shared_from_this()));
    else if (Status() == OperationStatus::Failed)
        Reopen();
    reportedCount_ = -1;
    if (queue_.empty()) {
        ReportProgress();
        Succeed();
        return;
    }
    OnUpdate();
}

void PackageDownloader::Launch(Job job) {
    const BundleRecord& r = files_[job.file];
    std::string url = server_ ? (job.fallback ? server_->GetRemoteFallbackURL(r.fileName)
                                              : server_->GetRemoteMainURL(r.fileName))
                              : std::string();
    std::error_code ec;
    fs::create_directories(folder_, ec);
    fs::path part = folder_ / (r.fileName + ".download");
    job.transfer = HttpClient::Instance().Get(url, timeout_, part, r.size);
    running_.push_back(std::move(job));
}

bool PackageDownloader::Keep(const BundleRecord& r, HttpTransfer& t, std::string& error) {
    std::error_code ec;
    if (!t.ok) {
        error = t.error;
    } else if (t.received != r.size) {
        error = "size " + std::to_string(t.received) + " instead of " + std::to_string(r.size);
    } else if (t.sha256 != r.sha256) {
        error = "hash does not match the manifest";
    } else {
        fs::rename(t.file, folder_ / r.fileName, ec);
        if (!ec) return true;
        error = "cannot keep " + r.fileName + ": " + ec.message();
    }
    fs::remove(t.file, ec);
    return false;
}

void PackageDownloader::OnUpdate() {
    if (!begun_) return;
    std::string failedFile, failedError;
    for (std::size_t i = 0; i < running_.size();) {
        Job& job = running_[i];
        if (!job.transfer->done) {
            ++i;
            continue;
        }
        const BundleRecord& r = files_[job.file];
        std::string error;
        if (Keep(r, *job.transfer, error)) {
            done_[job.file] = true;
            ++doneCount_;
            doneBytes_ += static_cast<int64_t>(r.size);
        } else if (job.attemptsLeft > 0) {
            // The next attempt goes to the other address, then back.
            queue_.insert(queue_.begin(), Job{job.file, job.attemptsLeft - 1, !job.fallback, nullptr});
        } else if (failedFile.empty()) {
            failedFile = r.fileName;
            failedError = error;
        }
        running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (!failedFile.empty()) {
        StopAll();
        ReportProgress();
        if (onError_) onError_(failedFile, failedError);
        Fail("file " + failedFile + " failed: " + failedError);
        return;
    }
    while (static_cast<int>(running_.size()) < maxConcurrent_ && !queue_.empty()) {
        Job next = queue_.front();
        queue_.erase(queue_.begin());
        Launch(std::move(next));
    }
    ReportProgress();
    if (running_.empty() && queue_.empty()) Succeed();
}

void PackageDownloader::OnAbort() {
    StopAll();
    begun_ = false;
}

void PackageDownloader::StopAll() {
    std::error_code ec;
    for (auto& j : running_) {
        if (!j.transfer) continue;
        HttpClient::Instance().Abort(j.transfer);
        fs::remove(j.transfer->file, ec);
    }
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
