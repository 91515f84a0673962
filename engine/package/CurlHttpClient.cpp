// The HTTP client on libcurl: one thread per transfer, each with its own multi handle, so that a
// transfer never waits for the frame or for another transfer, and writing and hashing run beside
// the game. Aborting wakes the transfer's thread at once.
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Files.h"
#include "engine/package/ContentHash.h"
#include "engine/package/HttpClient.h"

namespace fs = std::filesystem;

// State shared by the transfer's thread and the main thread. Only the two atomics, and multi under
// its mutex, may be touched from both sides while the thread runs.
struct HttpTransfer::Impl {
    std::thread thread;
    std::atomic<bool> finished{false};
    std::atomic<bool> abort{false};
    std::mutex multiMutex;
    CURLM* multi = nullptr;  // while the thread runs, for the wake-up

    // The thread's own.
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    int fd = -1;
    ContentHash::Sha256Stream hash;
    bool bodyStarted = false;
    long status = 0;
    // UINT64_MAX stands for an answer without a usable range, and so does not match the offset of
    // a resumed file.
    uint64_t rangeStart = UINT64_MAX;  // of the answer's Content-Range
    std::string etag, lastModified;    // of the answer
    HttpFailure failure = HttpFailure::None;
    std::string error;
    // Copied from errno right after the failing call, because later calls may overwrite it.
    int writeErrno = 0;
    char curlError[CURL_ERROR_SIZE] = {};
};

HttpTransfer::HttpTransfer() : impl(std::make_unique<Impl>()) {}
HttpTransfer::~HttpTransfer() = default;

namespace {

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
    std::size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b);
}

// Header names are compared without regard to case. The colon must follow directly, so "ETag" does
// not match "ETagX: 1"; the length check keeps line[n] inside the line. The value is set only on a
// match.
bool HeaderIs(const std::string& line, const char* name, std::string& value) {
    std::size_t n = std::strlen(name);
    if (line.size() <= n || line[n] != ':' || strncasecmp(line.c_str(), name, n) != 0) return false;
    value = Trimmed(line.substr(n + 1));
    return true;
}

// libcurl calls this once per header line, on the transfer's thread. Returning anything but the
// full size would end the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& im = *static_cast<HttpTransfer*>(user)->impl;
    std::string line(data, size * count);
    std::string value;
    if (line.rfind("HTTP/", 0) == 0) {
        // A new answer (after a redirect, or past "100 Continue"): forget the last one's headers.
        im.etag.clear();
        im.lastModified.clear();
        im.rangeStart = UINT64_MAX;
    } else if (HeaderIs(line, "ETag", value)) {
        im.etag = value;
    } else if (HeaderIs(line, "Last-Modified", value)) {
        im.lastModified = value;
    } else if (HeaderIs(line, "Content-Range", value)) {
        unsigned long long start = 0;
        if (std::sscanf(value.c_str(), "bytes %llu-", &start) == 1) im.rangeStart = start;
    }
    return size * count;
}

bool WriteAll(int fd, const char* data, size_t n, int& err) {
    while (n > 0) {
        // write may take fewer bytes than asked, so the loop goes on with the rest. A call
        // interrupted by a signal is simply repeated.
        ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

void SaveValidator(const HttpTransfer& t) {
    // A range is continued only for the same file: a strong ETag names it, else its date.
    const auto& im = *t.impl;
    // A strong ETag begins with a quote; a weak one begins with W/ and falls through to the date.
    // With neither, nothing is saved.
    const std::string& v = !im.etag.empty() && im.etag.front() == '"' ? im.etag : im.lastModified;
    if (v.empty()) return;
    std::string error;
    Files::WriteAtomically(HttpClient::ValidatorFile(t.request.file), v + "\n", error);
}

// The first bytes of the body decide: the server continues the partial file, or sends the whole
// file again (it ignored the range, or the file changed), which then starts over.
bool StartBody(CURL* easy, HttpTransfer& t) {
    // Called from the first OnData, when the headers of the final answer are in. It returns false
    // only when the partial file cannot be emptied.
    auto& im = *t.impl;
    im.bodyStarted = true;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &im.status);
    if (im.fd < 0 || t.resumedFrom == 0) {
        if (im.fd >= 0) SaveValidator(t);
        return true;
    }
    // Both must agree: after resuming at 4096, only status 206 with a range starting at 4096 may
    // be appended. Anything else would leave a gap or a repeated stretch in the file.
    if (im.status == 206 && im.rangeStart == t.resumedFrom) return true;
    if (::ftruncate(im.fd, 0) != 0 || ::lseek(im.fd, 0, SEEK_SET) != 0) {
        im.writeErrno = errno;
        return false;
    }
    // The digest and the count must go back to zero together with the file, or the final hash
    // would cover bytes that are no longer there.
    im.hash.Finish();  // starts the digest over
    t.resumedFrom = 0;
    t.received_.store(0);
    SaveValidator(t);
    return true;
}

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<HttpTransfer*>(user);
    auto& im = *t.impl;
    size_t n = size * count;
    // Returning fewer bytes than were given makes libcurl stop with a write error. Run looks at
    // the abort flag and at failure before that code, so the real reason is the one reported.
    if (im.abort.load()) return 0;
    if (!im.bodyStarted && !StartBody(im.easy, t)) {
        im.failure = HttpFailure::Write;
        return 0;
    }
    // Read only after StartBody, which may have set the count to zero. The limit includes resumed
    // bytes: with 900 present and a limit of 1000, a block of 200 is refused before any of it is
    // written.
    uint64_t have = t.received();
    if (t.request.maxBytes && have + n > *t.request.maxBytes) {
        im.failure = HttpFailure::TooLarge;
        im.error = "the server sent more bytes than expected (" + std::to_string(*t.request.maxBytes) + ")";
        return 0;
    }
    if (im.fd >= 0) {
        if (!WriteAll(im.fd, data, n, im.writeErrno)) {
            im.failure = HttpFailure::Write;
            return 0;
        }
    } else {
        t.body.append(data, n);
    }
    // Added only after the bytes are stored, so file, digest and count stay in step.
    im.hash.Add(data, n);
    t.received_.store(have + n, std::memory_order_relaxed);
    return n;
}

// Opens the target file; with resume, hashes what an earlier attempt left and asks for the rest.
bool OpenFile(HttpTransfer& t, CURL* easy) {
    // Runs before the transfer starts, because the size of the partial file decides the request's
    // headers. On false, writeErrno holds the cause.
    auto& im = *t.impl;
    const fs::path& file = t.request.file;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    uint64_t have = 0;
    std::string validator;
    if (t.request.resume && fs::is_regular_file(file, ec)) {
        have = fs::file_size(file, ec);
        if (ec) have = 0;
        if (auto v = Files::ReadText(HttpClient::ValidatorFile(file))) validator = Trimmed(*v);
        // Without the server's word for the file's version a partial file cannot be trusted to be
        // the start of today's file; a file as long as allowed or longer is no partial one.
        if (validator.empty() || (t.request.maxBytes && have >= *t.request.maxBytes)) have = 0;
    }
    // Appending keeps the partial file and puts new bytes at its end, also after a later
    // truncation. Otherwise old content is dropped on opening.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (have > 0 ? O_APPEND : O_TRUNC);
    im.fd = ::open(file.c_str(), flags, 0644);
    if (im.fd < 0) {
        im.writeErrno = errno;
        return false;
    }
    if (have > 0) {
        // The digest must cover the whole file, so the earlier bytes are read back through a
        // second descriptor, the first being write-only. Reads are capped at the size found
        // before, in blocks of up to 1 MiB.
        int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        std::vector<char> buf(1 << 20);
        uint64_t hashed = 0;
        while (in >= 0 && hashed < have) {
            ssize_t r = ::read(in, buf.data(), std::min<uint64_t>(buf.size(), have - hashed));
            if (r <= 0) break;
            im.hash.Add(buf.data(), static_cast<size_t>(r));
            hashed += static_cast<uint64_t>(r);
        }
        if (in >= 0) ::close(in);
        if (hashed != have) {
            // Unreadable: start over.
            im.hash.Finish();
            have = 0;
            if (::ftruncate(im.fd, 0) != 0) {
                im.writeErrno = errno;
                return false;
            }
        }
    }
    // If-Range asks for the rest only while the validator still fits; otherwise the server sends
    // the whole file, which StartBody handles. When starting from zero, the old validator is
    // deleted so that it cannot vouch for the new bytes.
    if (have > 0) {
        t.resumedFrom = have;
        t.received_.store(have);
        std::string range = std::to_string(have) + "-";
        curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
        // libcurl copies the range string but not a header list, so the list is kept in the
        // transfer until the handle is gone.
        im.headers = curl_slist_append(nullptr, ("If-Range: " + validator).c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, im.headers);
        return true;
    }
    ::unlink(HttpClient::ValidatorFile(file).c_str());
    return true;
}

// Its methods belong to one thread, as running_ has no lock of its own. A transfer stays in
// running_ from Get until Update or Abort has joined its thread.
class CurlHttpClient : public IHttpClient {
  public:
    CurlHttpClient() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlHttpClient() override {
        // Abort erases from running_, so the loop needs a copy. All threads are joined before
        // libcurl's global cleanup.
        auto all = running_;
        for (auto& t : all) Abort(t);
        curl_global_cleanup();
    }

    std::shared_ptr<HttpTransfer> Get(HttpRequest request) override {
        auto t = std::make_shared<HttpTransfer>();
        t->request = std::move(request);
        // The thread holds only a raw pointer; this entry keeps the transfer alive until the join,
        // even if the caller drops its own.
        running_.push_back(t);
        HttpTransfer* raw = t.get();
        raw->impl->thread = std::thread([this, raw] {
            Run(*raw);
            {
                // The flag is set under the mutex so that WaitForAll cannot test it, miss the
                // notification and then sleep on.
                std::lock_guard<std::mutex> lock(mutex_);
                raw->impl->finished.store(true);
            }
            finishedCv_.notify_all();
        });
        return t;
    }

    // Does nothing for null, a finished transfer or one this client does not run. A transfer whose
    // thread has ended but which Update has not yet collected still comes out as aborted.
    void Abort(const std::shared_ptr<HttpTransfer>& t) override {
        if (!t || t->done) return;
        auto it = std::find(running_.begin(), running_.end(), t);
        if (it == running_.end()) return;
        auto& im = *t->impl;
        // The flag goes up before the wake-up, so the woken thread sees it. If multi is not set
        // yet, the thread meets the flag before its first step.
        im.abort.store(true);
        {
            std::lock_guard<std::mutex> lock(im.multiMutex);
            if (im.multi) curl_multi_wakeup(im.multi);
        }
        if (im.thread.joinable()) im.thread.join();
        running_.erase(it);
        t->done = true;
        t->ok = false;
        t->failure = HttpFailure::Aborted;
        t->error = "aborted";
    }

    void Update() override {
        for (std::size_t i = 0; i < running_.size();) {
            auto& t = running_[i];
            if (!t->impl->finished.load()) {
                ++i;
                continue;
            }
            // done is set only after the join, so whoever sees it can read the results without a
            // lock. The index stays put after an erase, since the next entry moves into its place.
            if (t->impl->thread.joinable()) t->impl->thread.join();
            t->done = true;
            running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    // Returns false when the bound passes first, and true at once when nothing runs. It does not
    // mark transfers done; that takes an Update afterwards.
    bool WaitForAll(std::chrono::milliseconds bound) override {
        std::unique_lock<std::mutex> lock(mutex_);
        return finishedCv_.wait_for(lock, bound, [this] {
            return std::all_of(running_.begin(), running_.end(), [](auto& t) { return t->impl->finished.load(); });
        });
    }

    std::size_t running() const override { return running_.size(); }

  private:
    // The body of a transfer's thread: opens the file, drives libcurl until the end or an abort,
    // releases the handles and only then settles the result.
    static void Run(HttpTransfer& t) {
        auto& im = *t.impl;
        const HttpRequest& r = t.request;
        CURL* e = curl_easy_init();
        CURLM* m = curl_multi_init();
        if (!e || !m) {
            t.ok = false;
            t.failure = HttpFailure::Network;
            t.error = "cannot start a transfer";
            if (e) curl_easy_cleanup(e);
            if (m) curl_multi_cleanup(m);
            return;
        }
        im.easy = e;
        // Without a file name the body is collected in memory. If the file cannot be opened, no
        // request is sent, but the clean-up below still runs.
        bool opened = r.file.empty() || OpenFile(t, e);
        CURLcode code = CURLE_OK;
        if (opened) {
            curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
            curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
            // A status of 400 or above fails the transfer, so an error page is not stored as the
            // file's content.
            curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
            curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
            // At least 1, because libcurl takes 0 as its own default here and as "no limit" for
            // the low-speed options. The total time is bounded only when a positive value is
            // given.
            curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, static_cast<long>(std::max(1, r.connectTimeoutSeconds)));
            if (r.totalTimeoutSeconds > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(r.totalTimeoutSeconds));
            // What times out is a transfer that stopped moving, or crawls below the limit.
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(std::max(1, r.lowSpeedBytesPerSecond)));
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max(1, r.lowSpeedSeconds)));
            curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 512L * 1024L);
            curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
            curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnData);
            curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
            curl_easy_setopt(e, CURLOPT_ERRORBUFFER, im.curlError);
            curl_easy_setopt(e, CURLOPT_USERAGENT, "foodstall");
            {
                std::lock_guard<std::mutex> lock(im.multiMutex);
                im.multi = m;
            }
            curl_multi_add_handle(m, e);
            int still = 1;
            while (still > 0 && !im.abort.load()) {
                if (curl_multi_perform(m, &still) != CURLM_OK) break;
                // Sleeps until there is traffic, a wake-up from Abort, or one second has passed.
                if (still > 0) curl_multi_poll(m, nullptr, 0, 1000, nullptr);
            }
            int left = 0;
            // Stands when no completion message arrives, as after an abort or a failed perform, so
            // such a transfer never counts as a success.
            code = CURLE_ABORTED_BY_CALLBACK;
            while (CURLMsg* msg = curl_multi_info_read(m, &left))
                if (msg->msg == CURLMSG_DONE) code = msg->data.result;
            curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &t.httpStatus);
            {
                // Withdrawn under the lock before the handle is freed, so Abort cannot wake a dead
                // handle.
                std::lock_guard<std::mutex> lock(im.multiMutex);
                im.multi = nullptr;
            }
            curl_multi_remove_handle(m, e);
        }
        // Closing can report a write error that came late. It counts only if nothing failed
        // earlier, so the first cause is kept.
        if (im.fd >= 0 && ::close(im.fd) != 0 && im.failure == HttpFailure::None) {
            im.failure = HttpFailure::Write;
            im.writeErrno = errno;
        }
        im.fd = -1;
        curl_easy_cleanup(e);
        curl_multi_cleanup(m);
        im.easy = nullptr;
        curl_slist_free_all(im.headers);
        im.headers = nullptr;

        // Taken even after a failure; it covers what was stored, including the resumed part.
        t.sha256 = im.hash.Finish();
        // The order matters: an abort or a refusal in OnData also ends with a libcurl error code,
        // so that code is looked at last.
        if (!opened) {
            t.failure = HttpFailure::Write;
        } else if (im.abort.load()) {
            t.failure = HttpFailure::Aborted;
            t.error = "aborted";
        } else if (im.failure != HttpFailure::None) {
            t.failure = im.failure;
            t.error = im.error;
        } else if (code == CURLE_HTTP_RETURNED_ERROR) {
            t.failure = HttpFailure::Status;
            t.error = im.curlError[0] ? im.curlError : curl_easy_strerror(code);
        } else if (code != CURLE_OK) {
            t.failure = HttpFailure::Network;
            t.error = im.curlError[0] ? im.curlError : curl_easy_strerror(code);
        }
        // Failures to open, write, empty or close the file all meet here and get the same message
        // with the system's reason.
        if (t.failure == HttpFailure::Write) {
            t.writeError = im.writeErrno;
            t.error = "cannot write " + r.file.string() + ": " + std::strerror(im.writeErrno);
        }
        t.ok = t.failure == HttpFailure::None;
    }

    std::vector<std::shared_ptr<HttpTransfer>> running_;  // main thread
    std::mutex mutex_;
    std::condition_variable finishedCv_;
};

}  // namespace

std::unique_ptr<IHttpClient> HttpClient::NewPlatformClient() { return std::make_unique<CurlHttpClient>(); }
