// The browser's transfers go through emscripten's Fetch library (the page's own HTTP stack, so
// the same origin and CORS rules apply as to any page). The browser calls back between frames;
// the results are taken over in Update, once per frame, as on the desktop.
#include "engine/package/HttpClient.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/package/ContentHash.h"

// What the browser's callbacks and Update tell each other about one transfer: the callbacks record
// the outcome here and leave `done` alone, and Update passes it on to Finish.
struct HttpTransfer::Impl {
    emscripten_fetch_t* fetch = nullptr;
    uint64_t maxBytes = 0;
    double timeoutSeconds = 0;
    double lastProgress = 0;  // emscripten_get_now() of the last sign of life, in ms
    uint64_t lastReceived = 0;
    bool answered = false;    // the browser called back with success or failure
    bool succeeded = false;
    std::string error;
};

HttpTransfer::HttpTransfer() : impl(std::make_unique<Impl>()) {}

// Finish and ~HttpClient set the pointer to null after closing, so the fetch is closed once,
// whichever comes first.
HttpTransfer::~HttpTransfer() {
    if (impl && impl->fetch) emscripten_fetch_close(impl->fetch);
}

namespace {

std::string Scheme(const std::string& url) {
    auto colon = url.find("://");
    if (colon == std::string::npos) return {};
    std::string s = url.substr(0, colon);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

HttpTransfer* TransferOf(emscripten_fetch_t* fetch) { return static_cast<HttpTransfer*>(fetch->userData); }

// The downloaded bytes stay in the fetch's memory until Finish takes them, so the fetch must stay
// open here.
void OnSuccess(emscripten_fetch_t* fetch) {
    HttpTransfer* t = TransferOf(fetch);
    t->impl->answered = true;
    t->impl->succeeded = true;
    t->httpStatus = fetch->status;
}

void OnError(emscripten_fetch_t* fetch) {
    HttpTransfer* t = TransferOf(fetch);
    t->impl->answered = true;
    t->impl->succeeded = false;
    t->httpStatus = fetch->status;
    // Status 0: no answer at all (no connection, or a cross-origin answer the page may not read).
    if (fetch->status == 0)
        t->impl->error = "cannot connect to " + t->url + " (no answer, or refused by the browser's CORS rules)";
    else
        t->impl->error = "The requested URL returned error: " + std::to_string(fetch->status);
}

void OnProgress(emscripten_fetch_t* fetch) {
    HttpTransfer* t = TransferOf(fetch);
    uint64_t received = fetch->dataOffset + fetch->numBytes;
    // An event that brings no new bytes is no sign of life, so a stalled transfer still times out.
    if (received != t->impl->lastReceived) {
        t->impl->lastReceived = received;
        t->impl->lastProgress = emscripten_get_now();
    }
    t->received = std::max(t->received, received);
}

}  // namespace

HttpClient& HttpClient::Instance() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
    // Callers may hold a transfer for longer than the client lives; with the pointer cleared,
    // ~HttpTransfer finds nothing left to close.
    for (auto& t : running_)
        if (t->impl->fetch) {
            emscripten_fetch_close(t->impl->fetch);
            t->impl->fetch = nullptr;
        }
    running_.clear();
}

// A transfer that cannot start comes back already finished, with the reason in `error`, and does
// not enter running_; the others are completed by a later Update or Abort.
std::shared_ptr<HttpTransfer> HttpClient::Get(const std::string& url, int timeoutSeconds,
                                              const std::filesystem::path& file, uint64_t maxBytes) {
    auto t = std::make_shared<HttpTransfer>();
    t->url = url;
    t->file = file;
    HttpTransfer::Impl& im = *t->impl;
    im.maxBytes = maxBytes;
    // Zero or a negative timeout becomes one second; with 0, Update would fail the transfer as
    // soon as the clock had moved.
    im.timeoutSeconds = std::max(1, timeoutSeconds);
    std::string scheme = Scheme(url);
    if (scheme != "http" && scheme != "https") {
        Finish(*t, false, "Protocol \"" + scheme + "\" not supported or disabled");
        return t;
    }
    if (!file.empty()) {
        // The file is written when the answer is complete; make sure it can be, as curl would.
        FILE* out = std::fopen(file.c_str(), "wb");
        if (!out) {
            Finish(*t, false, std::string("cannot write ") + file.string() + ": " + std::strerror(errno));
            return t;
        }
        // Opening has emptied any existing file, so its old contents are gone however the transfer
        // ends. Finish opens it again to write.
        std::fclose(out);
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    // What times out is a transfer that stopped moving (see Update), not a long one.
    attr.timeoutMSecs = 0;
    // A raw pointer: running_, and after it the list in Update, keep the transfer alive until
    // Finish has closed the fetch.
    attr.userData = t.get();
    attr.onsuccess = OnSuccess;
    attr.onerror = OnError;
    attr.onprogress = OnProgress;
    im.lastProgress = emscripten_get_now();
    im.fetch = emscripten_fetch(&attr, url.c_str());
    if (!im.fetch) {
        Finish(*t, false, "cannot start a transfer");
        return t;
    }
    running_.push_back(t);
    return t;
}

// Early failures in Get, Abort and Update all end a transfer here. A success can still turn into a
// failure, when the answer is too large or the file cannot be written; the hash then covers no
// bytes.
void HttpClient::Finish(HttpTransfer& t, bool ok, std::string error) {
    HttpTransfer::Impl& im = *t.impl;
    ContentHash::Sha256Stream hash;
    if (im.fetch) {
        const char* data = im.fetch->data;
        uint64_t size = ok && data ? im.fetch->numBytes : 0;
        // Update misses an overrun when the last bytes and the answer arrive between two frames,
        // so the final size is checked again.
        if (ok && im.maxBytes > 0 && size > im.maxBytes) {
            ok = false;
            error = "the server sent more bytes than expected (" + std::to_string(im.maxBytes) + ")";
            size = 0;
        }
        if (ok && !t.file.empty()) {
            FILE* out = std::fopen(t.file.c_str(), "wb");
            bool written = out && std::fwrite(data, 1, size, out) == size;
            // Saved at once because fclose may change errno. A failing fclose counts as a failed
            // write, since buffered bytes may reach the file only then.
            int err = errno;
            if (out && std::fclose(out) != 0 && written) {
                written = false;
                err = errno;
            }
            if (!written) {
                ok = false;
                error = std::string("cannot write ") + t.file.string() + ": " + std::strerror(err);
            }
        } else if (ok) {
            t.body.assign(data, size);
        }
        if (ok) {
            hash.Add(data, size);
            t.received = size;
        }
        // `data` points into the fetch, so closing waits until the file or body and the hash have
        // used it.
        emscripten_fetch_close(im.fetch);
        im.fetch = nullptr;
    }
    t.done = true;
    t.ok = ok;
    t.error = ok ? std::string() : std::move(error);
    t.sha256 = hash.Finish();
}

void HttpClient::Abort(const std::shared_ptr<HttpTransfer>& transfer) {
    if (!transfer || transfer->done) return;
    auto it = std::find(running_.begin(), running_.end(), transfer);
    if (it == running_.end()) return;
    Finish(*transfer, false, "aborted");
    running_.erase(it);
}

void HttpClient::Update() {
    if (running_.empty()) return;
    double now = emscripten_get_now();
    std::vector<std::shared_ptr<HttpTransfer>> finished;
    for (auto& t : running_) {
        HttpTransfer::Impl& im = *t->impl;
        // With a limit of 1000, 1000 bytes pass and 1001 end the transfer without waiting for the
        // rest; a limit of 0 means none.
        if (!im.answered && im.maxBytes > 0 && im.lastReceived > im.maxBytes) {
            im.answered = true;
            im.succeeded = false;
            im.error = "the server sent more bytes than expected (" + std::to_string(im.maxBytes) + ")";
        }
        if (!im.answered && now - im.lastProgress > im.timeoutSeconds * 1000.0) {
            im.answered = true;
            im.succeeded = false;
            im.error = "Operation too slow: no data for " + std::to_string(static_cast<int>(im.timeoutSeconds)) +
                       " seconds";
        }
        if (im.answered) finished.push_back(t);
    }
    // A second pass, because erasing from running_ would invalidate the loop above; these copies
    // also keep each transfer alive while Finish works on it.
    for (auto& t : finished) {
        running_.erase(std::find(running_.begin(), running_.end(), t));
        Finish(*t, t->impl->succeeded, t->impl->error);
    }
}
