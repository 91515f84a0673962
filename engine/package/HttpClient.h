#pragma once
// HTTP(S) GET transfers with libcurl, many at once without threads: the package manager pumps
// them once per frame (OperationRunner::Tick), so their results arrive on the main thread.
// A transfer fails on a connection error, an HTTP status of 400 or more, no data for
// timeoutSeconds, more bytes than allowed, or a file that cannot be written (a full disk).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct HttpTransfer {
    std::string url;
    bool done = false;
    bool ok = false;
    long httpStatus = 0;
    std::string error;           // why it failed
    std::string body;            // the answer, when no file was given
    uint64_t received = 0;       // bytes so far
    std::string sha256;          // of the received bytes, once done
    std::filesystem::path file;  // where the bytes go, if any (the caller renames it)

    struct Impl;
    std::unique_ptr<Impl> impl;
    HttpTransfer();
    ~HttpTransfer();
};

class HttpClient {
  public:
    static HttpClient& Instance();
    ~HttpClient();

    // Starts a GET. With a file, the bytes are written there (created or truncated); maxBytes 0
    // means no limit.
    std::shared_ptr<HttpTransfer> Get(const std::string& url, int timeoutSeconds,
                                      const std::filesystem::path& file = {}, uint64_t maxBytes = 0);
    // Stops a transfer; it ends failed with "aborted" and its file is closed (not removed).
    void Abort(const std::shared_ptr<HttpTransfer>& transfer);
    // Moves every transfer on without waiting.
    void Update();
    std::size_t running() const { return running_.size(); }

  private:
    HttpClient();
    void Finish(HttpTransfer& t, bool ok, std::string error);
    [[maybe_unused]] void* multi_ = nullptr;  // curl's multi handle; the browser needs none
    std::vector<std::shared_ptr<HttpTransfer>> running_;
};
