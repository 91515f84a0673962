#pragma once
// Downloads the bundle files that a package lacks into its cache: several at once, each capped at
// its declared size and checked for size and hash before it is kept (written to
// "<name>.download" and renamed). A failed attempt is tried again after a pause that doubles each
// time, continuing a partial file where the server allows it. A file that still fails ends the
// download as failed after reporting it; a file that cannot be written (a full disk) fails at
// once, reported as such, with its partial file removed. Starting again fetches only what is still
// missing.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/package/PackageManifest.h"
#include "engine/package/PackageOperation.h"
#include "engine/package/UpdateSettings.h"

struct HttpTransfer;
class IContentServer;

class PackageDownloader : public PackageOperation {
  public:
    using ErrorCallback = std::function<void(const std::string& fileName, const std::string& error)>;
    // A file that cannot be written: errno and the whole error text.
    using SaveErrorCallback =
        std::function<void(const std::string& fileName, int errorNumber, const std::string& error)>;
    using ProgressCallback =
        std::function<void(int totalCount, int currentCount, int64_t totalBytes, int64_t currentBytes)>;

    PackageDownloader(std::vector<BundleRecord> files, std::filesystem::path cacheFolder,
                      std::shared_ptr<IContentServer> server, int maxConcurrent, int retries,
                      int timeoutSeconds, UpdateSettings settings = {});
    ~PackageDownloader() override;

    int TotalDownloadCount() const { return static_cast<int>(files_.size()); }
    int64_t TotalDownloadBytes() const { return totalBytes_; }
    int CurrentDownloadCount() const { return doneCount_; }
    int64_t CurrentDownloadBytes() const;
    const std::vector<BundleRecord>& files() const { return files_; }

    void SetErrorCallback(ErrorCallback fn) { onError_ = std::move(fn); }
    // Without one, write failures go to the error callback too.
    void SetSaveErrorCallback(SaveErrorCallback fn) { onSaveError_ = std::move(fn); }
    void SetProgressCallback(ProgressCallback fn) { onProgress_ = std::move(fn); }
    // Starts (or, after a failure, restarts) the download; the operation ends when every file
    // is in the cache or one file has failed for good. Nothing to download succeeds at once.
    void BeginDownload();

    // The partial file of a bundle.
    static std::filesystem::path PartFile(const std::filesystem::path& folder, const std::string& fileName);

  protected:
    void OnStart() override {}
    void OnUpdate() override;
    void OnAbort() override;

  private:
    struct Job {
        std::size_t file = 0;
        int attempt = 0;         // 0 for the first
        double notBefore = 0;    // the clock's time before which it waits
        std::shared_ptr<HttpTransfer> transfer;
    };
    enum class Outcome { Kept, Retry, WriteFailed, Failed };
    void Launch(Job job);
    Outcome Finish(const BundleRecord& r, HttpTransfer& t, std::string& error);
    void StopAll();
    void ReportProgress();
    double Now() const;

    std::vector<BundleRecord> files_;
    std::vector<bool> done_;
    std::filesystem::path folder_;
    std::shared_ptr<IContentServer> server_;
    int maxConcurrent_, retries_, timeout_;
    UpdateSettings settings_;
    int64_t totalBytes_ = 0;
    int doneCount_ = 0;
    int64_t doneBytes_ = 0;
    int64_t reportedBytes_ = -1;
    int reportedCount_ = -1;
    bool begun_ = false;
    std::vector<Job> queue_, running_;
    ErrorCallback onError_;
    SaveErrorCallback onSaveError_;
    ProgressCallback onProgress_;
};
