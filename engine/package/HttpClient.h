#pragma once
// HTTP(S) GET transfers behind a small interface (libcurl here; a browser build fetches through
// the browser). Each transfer moves on by itself, off the main thread: the bytes are written to
// their file and hashed as they arrive, so a frame only picks up results. A transfer is marked
// done on the main thread, in Update() (OperationRunner::Tick calls it once per frame); its
// results are read once it is done.
//
// A transfer fails on a connection error, an HTTP status of 400 or more, a speed below the low
// speed limit for the low speed time, more bytes than allowed, or a file that cannot be written
// (a full disk). With resume set, a partial file left by an earlier attempt is continued with a
// range request when the server allows it and the file there has not changed since; otherwise it
// starts over. Either way sha256 is the hash of the whole file.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

struct HttpRequest {
    std::string url;
    std::filesystem::path file;        // where the bytes go; empty: into the transfer's body
    std::optional<uint64_t> maxBytes;  // more than this (in all, with a resumed part) fails
    bool resume = false;
    int connectTimeoutSeconds = 15;
    int totalTimeoutSeconds = 0;  // 0: none (large files may take long on slow links)
    int lowSpeedBytesPerSecond = 1024;
    int lowSpeedSeconds = 20;
};

enum class HttpFailure {
    None,
    Network,   // no connection, cut off, too slow, timed out
    Status,    // the server answered 400 or more
    TooLarge,  // more bytes than allowed
    Write,     // the file could not be written (writeError holds errno)
    Aborted,
};

struct HttpTransfer {
    HttpRequest request;
    // Results, valid once done.
    bool done = false;
    bool ok = false;
    HttpFailure failure = HttpFailure::None;
    long httpStatus = 0;
    std::string error;        // why it failed
    int writeError = 0;       // errno of a failed write
    std::string body;         // the answer, when no file was given
    std::string sha256;       // of the whole file (or body)
    uint64_t resumedFrom = 0; // bytes kept from an earlier attempt

    // Bytes of the file (or body) so far; any thread, any time.
    uint64_t received() const { return received_.load(std::memory_order_relaxed); }

    struct Impl;
    std::unique_ptr<Impl> impl;
    std::atomic<uint64_t> received_{0};
    HttpTransfer();
    ~HttpTransfer();
};

class IHttpClient {
  public:
    virtual ~IHttpClient() = default;
    virtual std::shared_ptr<HttpTransfer> Get(HttpRequest request) = 0;
    // Stops a transfer; it ends failed (Aborted) and its file is closed, not removed.
    virtual void Abort(const std::shared_ptr<HttpTransfer>& transfer) = 0;
    // Marks the transfers that have finished as done (main thread).
    virtual void Update() = 0;
    // Blocks until every running transfer has finished or the time is up; true when none runs.
    virtual bool WaitForAll(std::chrono::milliseconds bound) = 0;
    virtual std::size_t running() const = 0;
};

namespace HttpClient {

IHttpClient& Instance();
// Another client (tests); null puts back the default one.
void SetInstance(std::unique_ptr<IHttpClient> client);
// The platform's own client, the default: libcurl on the desktop, fetch in a browser.
std::unique_ptr<IHttpClient> NewPlatformClient();
// The file beside a partial download that remembers what the server called its version.
inline std::filesystem::path ValidatorFile(const std::filesystem::path& file) {
    return std::filesystem::path(file.string() + ".validator");
}

}  // namespace HttpClient
