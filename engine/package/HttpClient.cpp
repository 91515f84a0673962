#include "engine/package/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/package/ContentHash.h"

struct HttpTransfer::Impl {
    CURL* easy = nullptr;
    FILE* out = nullptr;
    uint64_t maxBytes = 0;
    std::string writeError;
    char curlError[CURL_ERROR_SIZE] = {};
    ContentHash::Sha256Stream hash;
};

HttpTransfer::HttpTransfer() : impl(std::make_unique<Impl>()) {}

HttpTransfer::~HttpTransfer() {
    if (impl && impl->out) std::fclose(impl->out);
}

namespace {

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpTransfer*>(user);
    size_t n = size * count;
    HttpTransfer::Impl& im = *t->impl;
    if (im.maxBytes > 0 && t->received + n > im.maxBytes) {
        im.writeError = "the server sent more bytes than expected (" + std::to_string(im.maxBytes) + ")";
        return 0;
    }
    if (im.out) {
        if (std::fwrite(data, 1, n, im.out) != n) {
            im.writeError = std::string("cannot write ") + t->file.string() + ": " + std::strerror(errno);
            return 0;
        }
    } else {
        t->body.append(data, n);
    }
    im.hash.Add(data, n);
    t->received += n;
    return n;
}

}  // namespace

HttpClient& HttpClient::Instance() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
    for (auto& t : running_) {
        curl_multi_remove_handle(multi_, t->impl->easy);
        curl_easy_cleanup(t->impl->easy);
        t->impl->easy = nullptr;
    }
    running_.clear();
    curl_multi_cleanup(multi_);
    curl_global_cleanup();
}

std::shared_ptr<HttpTransfer> HttpClient::Get(const std::string& url, int timeoutSeconds,
                                              const std::filesystem::path& file, uint64_t maxBytes) {
    auto t = std::make_shared<HttpTransfer>();
    t->url = url;
    t->file = file;
    HttpTransfer::Impl& im = *t->impl;
    im.maxBytes = maxBytes;
    if (!file.empty()) {
        im.out = std::fopen(file.c_str(), "wb");
        if (!im.out) {
            Finish(*t, false, std::string("cannot write ") + file.string() + ": " + std::strerror(errno));
            return t;
        }
    }
    CURL* e = curl_easy_init();
    if (!e) {
        Finish(*t, false, "cannot start a transfer");
        return t;
    }
    im.easy = e;
    long timeout = std::max(1, timeoutSeconds);
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, timeout);
    // Slow links may take long in all; what times out is a transfer that stopped moving.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, timeout);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 256L * 1024L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, im.curlError);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_USERAGENT, "foodstall");
    curl_multi_add_handle(multi_, e);
    running_.push_back(t);
    return t;
}

void HttpClient::Finish(HttpTransfer& t, bool ok, std::string error) {
    HttpTransfer::Impl& im = *t.impl;
    if (im.out) {
        bool flushed = std::fflush(im.out) == 0;
        int err = errno;
        if (std::fclose(im.out) != 0 && flushed) {
            flushed = false;
            err = errno;
        }
        im.out = nullptr;
        if (ok && !flushed) {
            ok = false;
            error = std::string("cannot write ") + t.file.string() + ": " + std::strerror(err);
        }
    }
    t.done = true;
    t.ok = ok;
    t.error = ok ? std::string() : std::move(error);
    t.sha256 = im.hash.Finish();
}

void HttpClient::Abort(const std::shared_ptr<HttpTransfer>& transfer) {
    if (!transfer || transfer->done) return;
    auto it = std::find(running_.begin(), running_.end(), transfer);
    if (it == running_.end()) return;
    CURL* e = transfer->impl->easy;
    curl_multi_remove_handle(multi_, e);
    curl_easy_cleanup(e);
    transfer->impl->easy = nullptr;
    Finish(*transfer, false, "aborted");
    running_.erase(it);
}

void HttpClient::Update() {
    if (running_.empty()) return;
    int still = 0;
    // A few passes take what already arrived without blocking the frame.
    for (int pass = 0; pass < 4; ++pass) {
        if (curl_multi_perform(multi_, &still) != CURLM_OK) break;
        if (still == 0) break;
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* e = msg->easy_handle;
        CURLcode code = msg->data.result;
        HttpTransfer* raw = nullptr;
        curl_easy_getinfo(e, CURLINFO_PRIVATE, &raw);
        auto it = std::find_if(running_.begin(), running_.end(), [raw](auto& t) { return t.get() == raw; });
        if (it == running_.end()) continue;
        std::shared_ptr<HttpTransfer> t = *it;
        running_.erase(it);
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &t->httpStatus);
        std::string error;
        if (code != CURLE_OK) {
            if (!t->impl->writeError.empty())
                error = t->impl->writeError;
            else if (t->impl->curlError[0])
                error = t->impl->curlError;
            else
                error = curl_easy_strerror(code);
        }
        curl_multi_remove_handle(multi_, e);
        curl_easy_cleanup(e);
        t->impl->easy = nullptr;
        Finish(*t, code == CURLE_OK, std::move(error));
    }
}
