// The browser's HTTP client: transfers go through emscripten's Fetch library, that is through the
// page's own HTTP stack (its cache, its same-origin and CORS rules). The browser moves them on
// between frames; each answer arrives whole, and is written to its file and hashed when it ends.
// Without a partial file on the disk there is nothing to resume: a resumed request starts over.
// The page cannot block, so WaitForAll only reports.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/package/ContentHash.h"
#include "engine/package/HttpClient.h"

namespace fs = std::filesystem;

struct HttpTransfer::Impl {
    emscripten_fetch_t* fetch = nullptr;
    bool finished = false;      // the browser has answered, or the transfer was given up
    bool connected = false;     // the answer's headers have arrived
    double startedAt = 0;       // emscripten_get_now(), ms
    double windowStart = 0;     // start of the current low-speed window
    uint64_t windowBytes = 0;   // received at windowStart
};

HttpTransfer::HttpTransfer() : impl(std::make_unique<Impl>()) {}
HttpTransfer::~HttpTransfer() {
    if (impl && impl->fetch) emscripten_fetch_close(impl->fetch);
}

namespace {

HttpTransfer& TransferOf(emscripten_fetch_t* fetch) { return *static_cast<HttpTransfer*>(fetch->userData); }

std::string Scheme(const std::string& url) {
    auto colon = url.find("://");
    std::string s = colon == std::string::npos ? std::string() : url.substr(0, colon);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

void Fail(HttpTransfer& t, HttpFailure failure, std::string error) {
    t.ok = false;
    t.failure = failure;
    t.error = std::move(error);
    t.impl->finished = true;
    if (t.impl->fetch) {
        emscripten_fetch_close(t.impl->fetch);
        t.impl->fetch = nullptr;
    }
}

// The whole answer: size check, then into the file (or the body) and through the hash.
void Take(HttpTransfer& t, const char* data, uint64_t size) {
    const HttpRequest& r = t.request;
    if (r.maxBytes && size > *r.maxBytes)
        return Fail(t, HttpFailure::TooLarge,
                    "the server sent more bytes than expected (" + std::to_string(*r.maxBytes) + ")");
    ContentHash::Sha256Stream hash;
    hash.Add(data, size);
    if (r.file.empty()) {
        t.body.assign(data, size);
    } else {
        std::error_code ec;
        fs::create_directories(r.file.parent_path(), ec);
        std::FILE* out = std::fopen(r.file.c_str(), "wb");
        bool written = out && std::fwrite(data, 1, size, out) == size;
        int err = errno;
        if (out && std::fclose(out) != 0 && written) {
            written = false;
            err = errno;
        }
        if (!written) {
            t.writeError = err ? err : EIO;
            return Fail(t, HttpFailure::Write, "cannot write " + r.file.string() + ": " + std::strerror(t.writeError));
        }
    }
    t.received_.store(size, std::memory_order_relaxed);
    t.sha256 = hash.Finish();
    t.ok = true;
    t.failure = HttpFailure::None;
    t.impl->finished = true;
}

void OnSuccess(emscripten_fetch_t* fetch) {
    HttpTransfer& t = TransferOf(fetch);
    t.httpStatus = fetch->status;
    Take(t, fetch->data, fetch->numBytes);
    if (t.impl->fetch) {
        emscripten_fetch_close(t.impl->fetch);
        t.impl->fetch = nullptr;
    }
}

void OnError(emscripten_fetch_t* fetch) {
    HttpTransfer& t = TransferOf(fetch);
    t.httpStatus = fetch->status;
    // Status 0: no answer at all (no connection, or a cross-origin answer the page may not read).
    if (fetch->status == 0)
        Fail(t, HttpFailure::Network,
             "cannot connect to " + t.request.url + " (no answer, or refused by the browser's CORS rules)");
    else
        Fail(t, HttpFailure::Status, "The requested URL returned error: " + std::to_string(fetch->status));
}

void OnProgress(emscripten_fetch_t* fetch) {
    HttpTransfer& t = TransferOf(fetch);
    t.impl->connected = true;
    uint64_t received = fetch->dataOffset + fetch->numBytes;
    t.received_.store(std::max(t.received(), received), std::memory_order_relaxed);
    const auto& maxBytes = t.request.maxBytes;
    if (maxBytes && (received > *maxBytes || fetch->totalBytes > *maxBytes))
        Fail(t, HttpFailure::TooLarge, "the server sent more bytes than expected (" + std::to_string(*maxBytes) + ")");
}

void OnReadyStateChange(emscripten_fetch_t* fetch) {
    if (fetch->readyState >= 2) TransferOf(fetch).impl->connected = true;  // headers received
}

class FetchHttpClient : public IHttpClient {
  public:
    ~FetchHttpClient() override {
        auto all = running_;
        for (auto& t : all) Abort(t);
    }

    std::shared_ptr<HttpTransfer> Get(HttpRequest request) override {
        auto t = std::make_shared<HttpTransfer>();
        t->request = std::move(request);
        running_.push_back(t);
        auto& im = *t->impl;
        im.startedAt = im.windowStart = emscripten_get_now();
        std::string scheme = Scheme(t->request.url);
        if (scheme != "http" && scheme != "https") {
            Fail(*t, HttpFailure::Network, "Protocol \"" + scheme + "\" not supported or disabled");
            return t;
        }
        if (!t->request.file.empty()) {
            // Nothing partial is kept: a file from an earlier attempt is replaced.
            std::error_code ec;
            fs::remove(HttpClient::ValidatorFile(t->request.file), ec);
        }
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "GET");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = t->request.totalTimeoutSeconds > 0 ? t->request.totalTimeoutSeconds * 1000u : 0;
        attr.userData = t.get();
        attr.onsuccess = OnSuccess;
        attr.onerror = OnError;
        attr.onprogress = OnProgress;
        attr.onreadystatechange = OnReadyStateChange;
        im.fetch = emscripten_fetch(&attr, t->request.url.c_str());
        if (!im.fetch) Fail(*t, HttpFailure::Network, "cannot start a transfer");
        return t;
    }

    void Abort(const std::shared_ptr<HttpTransfer>& t) override {
        if (!t || t->done) return;
        auto it = std::find(running_.begin(), running_.end(), t);
        if (it == running_.end()) return;
        Fail(*t, HttpFailure::Aborted, "aborted");
        running_.erase(it);
        t->done = true;
    }

    void Update() override {
        double now = emscripten_get_now();
        for (std::size_t i = 0; i < running_.size();) {
            HttpTransfer& t = *running_[i];
            CheckSpeed(t, now);
            if (!t.impl->finished) {
                ++i;
                continue;
            }
            t.done = true;
            running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    bool WaitForAll(std::chrono::milliseconds) override { return running_.empty(); }

    std::size_t running() const override { return running_.size(); }

  private:
    // The same limits curl keeps on the desktop: a connection within its time, then no stretch
    // of lowSpeedSeconds below lowSpeedBytesPerSecond.
    static void CheckSpeed(HttpTransfer& t, double now) {
        auto& im = *t.impl;
        if (im.finished) return;
        const HttpRequest& r = t.request;
        if (!im.connected) {
            if (now - im.startedAt > std::max(1, r.connectTimeoutSeconds) * 1000.0)
                Fail(t, HttpFailure::Network,
                     "Connection timed out after " + std::to_string(static_cast<long>(now - im.startedAt)) + " milliseconds");
            return;
        }
        double window = std::max(1, r.lowSpeedSeconds) * 1000.0;
        if (now - im.windowStart < window) return;
        uint64_t bytes = t.received() - im.windowBytes;
        if (bytes * 1000.0 / (now - im.windowStart) < std::max(1, r.lowSpeedBytesPerSecond)) {
            Fail(t, HttpFailure::Network,
                 "Operation too slow. Less than " + std::to_string(r.lowSpeedBytesPerSecond) + " bytes/sec transferred the last " +
                     std::to_string(r.lowSpeedSeconds) + " seconds");
            return;
        }
        im.windowStart = now;
        im.windowBytes = t.received();
    }

    std::vector<std::shared_ptr<HttpTransfer>> running_;
};

}  // namespace

std::unique_ptr<IHttpClient> HttpClient::NewPlatformClient() { return std::make_unique<FetchHttpClient>(); }
