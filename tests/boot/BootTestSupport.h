/*
 * Runs the boot code against content packed and served on the same machine, one engine frame at a
 * time. A test writes assets, packs them as built-in content or for the server, starts a
 * ContentServer on ServerRoot(), then steps the engine with RunUntil while a ScreenRecorder
 * collects the events. The package folders, listeners and settings are global to the process, so
 * BootTest resets them both before and after a test. The server answers on its own threads and
 * shares its lies and request counts with the test under one mutex.
 */
#pragma once
// Support of the boot tests: a loopback content server that serves a folder and can be told to
// fail or lie per file, small content packed in the test, and a fresh engine with the package
// manager's folders, registries and settings reset.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "boot/BootManager.h"
#include "boot/BootSettings.h"
#include "boot/BundleStream.h"
#include "boot/EventDefine.h"
#include "boot/EventGroup.h"
#include "boot/StreamingAssetsHelper.h"
#include "engine/assets/AssetProvider.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/package/ContentPacker.h"
#include "engine/package/Packages.h"
#include "engine/package/Signature.h"
#include "support/TempDir.h"

namespace boottest {

namespace fs = std::filesystem;

// What the server answers for one file instead of the file.
struct Lie {
    // Any status but 200 takes precedence over replace, truncateTo and flipByte.
    int status = 200;
    std::string body;       // used when status is not 200 or replace is set
    bool replace = false;   // send body instead of the file
    // -1 turns this off, 0 sends an empty body, and a value beyond the file's size sends the whole
    // file.
    int truncateTo = -1;    // send only the first bytes of the file
    bool flipByte = false;  // send the file with one byte changed
    bool hang = false;      // never answer (until the server stops)
    // Serve counts this down in the stored lie: with 2, two requests are lied to and the third
    // gets the real file.
    int times = -1;         // how many requests lie (-1: all)
};

class ContentServer {
  public:
    // The port is bound before the thread starts, so url() is right at once. The constructor then
    // waits up to 500 x 2 ms, one second, for the server to run.
    explicit ContentServer(fs::path root) : root_(std::move(root)) {
        server_.set_keep_alive_max_count(1);  // no connection lingers when the server stops
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 500 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // stopping_ must be set before stop(): a handler held by a hang lie leaves its loop only on
    // that flag, and the listening thread cannot be joined while a handler is still busy.
    ~ContentServer() {
        stopping_ = true;
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The key is the bare file name without folders. A new lie for the same file replaces the old
    // one along with what was left of its count.
    void SetLie(const std::string& file, Lie lie) {
        std::lock_guard<std::mutex> lock(mutex_);
        lies_[file] = lie;
    }
    void ClearLies() {
        std::lock_guard<std::mutex> lock(mutex_);
        lies_.clear();
    }
    // Counts every request for the name, including those answered with a lie or a 404. A name
    // never asked for gives 0.
    int Requests(const std::string& file) {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_[file];
    }
    int BundleRequests() {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        // 7 is the length of ".bundle"; the size check also keeps substr from starting before the
        // name.
        for (auto& [f, c] : requests_)
            if (f.size() > 7 && f.substr(f.size() - 7) == ".bundle") n += c;
        return n;
    }

  private:
    // Picks one answer in a fixed order: hang, error status, replaced body, then the file, which
    // may be cut or altered.
    void Serve(const httplib::Request& req, httplib::Response& res) {
        std::string path = req.path;  // "/CDN/PC/1.0/file"
        std::string file = fs::path(path).filename().string();
        Lie lie;
        bool lying = false;
        {
            // The lock covers only the count and the lookup, so a hanging request does not block
            // other requests or the test's own calls.
            std::lock_guard<std::mutex> lock(mutex_);
            ++requests_[file];
            auto it = lies_.find(file);
            if (it != lies_.end() && it->second.times != 0) {
                // A copy, so that the rest of the answer needs no lock even if the test changes
                // the lies meanwhile.
                lie = it->second;
                lying = true;
                if (it->second.times > 0) --it->second.times;
            }
        }
        if (lying && lie.hang) {
            while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return;
        }
        if (lying && lie.status != 200) {
            res.status = lie.status;
            res.set_content(lie.body, "text/plain");
            return;
        }
        if (lying && lie.replace) {
            res.set_content(lie.body, "application/octet-stream");
            return;
        }
        // relative_path drops the leading slash; joining an absolute path would discard root_
        // altogether.
        fs::path local = root_ / fs::path(path).relative_path();
        auto bytes = Files::ReadFile(local);
        if (path.find("..") != std::string::npos || !bytes) {
            res.status = 404;
            return;
        }
        std::string body(bytes->begin(), bytes->end());
        // The shortened body is sent as a complete answer, so the client sees a normal 200 with
        // too few bytes. A 10-byte file cut to 4 sends 4, cut to 50 sends all 10.
        if (lying && lie.truncateTo >= 0) body.resize(std::min<std::size_t>(body.size(), lie.truncateTo));
        // XOR with a non-zero value always changes the byte, while the length stays the same, so a
        // size check alone cannot notice it.
        if (lying && lie.flipByte && !body.empty()) body[body.size() / 2] ^= 0x55;
        res.set_content(body, "application/octet-stream");
    }

    fs::path root_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::map<std::string, Lie> lies_;
    std::map<std::string, int> requests_;
};

// A host component for the steps' routines.
class RoutineHost : public Component {};

// A failed ASSERT returns from this function only: the test is marked as failed, but the caller
// carries on.
inline void WriteFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::string error;
    ASSERT_TRUE(Files::WriteAtomically(p, text, error)) << error;
}

class BootTest : public ::testing::Test {
  protected:
    static constexpr const char* kAppVersion = "1.0";

    // Clears whatever an earlier test in the process left behind before pointing the folders at
    // this test's own tmp and creating the engine.
    void SetUp() override {
        Packages::Destroy();
        EventGroup::RemoveAllListener();
        StreamingAssetsHelper::Reset();
        BootSettings::Reset();
        Log::ClearHistory();  // a console sees this test's lines only
        Platform::SetDataDirectory(tmp.path() / "data");
        Packages::SetBuiltinRoot(tmp.path() / "builtin");
        Packages::SetCacheRoot(tmp.path() / "cache");
        engine = std::make_unique<Engine>();
        host = GameObject::Create("BootHost")->AddComponent<RoutineHost>();
        BootManager::Instance().SetHost(host);
    }
    // Packages and listeners go while the engine still exists, and the engine goes before the
    // folders are unset. Left to the fixture's destructor, it would outlive those resets.
    void TearDown() override {
        Packages::Destroy();
        EventGroup::RemoveAllListener();
        engine.reset();
        Assets::SetProvider(nullptr);
        Packages::SetBuiltinRoot({});
        Packages::SetCacheRoot({});
        Platform::SetDataDirectory({});
        StreamingAssetsHelper::Reset();
        BootSettings::Reset();
    }

    // The publisher's key pair of this test run, made once.
    static const fs::path& PublisherKey() {
        // Must come before file, whose initialiser uses its path. Being static, the folder
        // outlives each test's tmp, so all tests share one key.
        static TempDir keys;
        static fs::path file = [] {
            fs::path f = keys.path() / "publisher.pem";
            std::string error;
            // EXPECT and not ASSERT, because ASSERT can only be used in functions that return
            // void.
            EXPECT_TRUE(Signature::GenerateKey(f, error)) << error;
            return f;
        }();
        return file;
    }
    static std::string PublicKey(const fs::path& privateKey = PublisherKey()) {
        std::string error;
        auto key = Signature::PublicKeyOf(privateKey, error);
        EXPECT_TRUE(key) << error;
        return key.value_or("");
    }
    // Update settings that trust the test's publisher and give up quickly.
    static std::string SettingsJson(const std::vector<std::string>& keys = {PublicKey()}) {
        // Builds the inside of a JSON array: keys a and b give "a", "b", and no keys give an empty
        // list.
        std::string list;
        for (auto& k : keys) list += (list.empty() ? "\"" : ", \"") + k + "\"";
        return "{\"publisherKeys\": [" + list +
               "], \"connectTimeoutSeconds\": 2, \"lowSpeedBytesPerSecond\": 64, \"lowSpeedSeconds\": 1,"
               " \"retryDelaySeconds\": 0.05, \"headlessNetworkWaitSeconds\": 5}";
    }

    // Content of two bundles: texts (hello, other, the update settings) and a table.
    fs::path MakeAssets(const std::string& name, const std::string& hello) {
        // Only hello varies between calls, so two versions made here differ in that text and share
        // the rest.
        fs::path dir = tmp.path() / name;
        WriteFile(dir / "text/updates.json", SettingsJson());
        WriteFile(dir / "text/hello.txt", hello);
        WriteFile(dir / "text/other.txt", "other text");
        WriteFile(dir / "tables/numbers.csv", "id,value\n1,2\n");
        WriteFile(dir / "text/README.md", "notes are not packed as assets");
        return dir;
    }
    // Both targets may be set, which puts the same version in both places. Only the server's copy
    // is given a signing key. A failed pack marks the test as failed but is still returned.
    PackResult Pack(const fs::path& assets, bool builtin, bool cdn, const std::string& version,
                    std::optional<uint64_t> sequence = std::nullopt) {
        PackOptions o;
        o.sequence = sequence;
        o.assets = assets;
        o.key = BundleKey();
        o.version = version;
        o.appVersion = kAppVersion;
        if (builtin) o.builtinOut = tmp.path() / "builtin";
        if (cdn) {
            o.cdnOut = tmp.path() / "www";
            o.signKey = PublisherKey();
        }
        PackResult r = PackContent(o);
        EXPECT_TRUE(r.ok) << r.error;
        return r;
    }
    static uint8_t BundleKey() { return BundleStream::KEY; }
    fs::path ServerRoot() const { return tmp.path() / "www"; }
    fs::path CacheBundles() const { return tmp.path() / "cache" / "DefaultPackage" / "bundles"; }

    // Steps frames (with a short real pause, so that the loopback server can answer) until the
    // predicate holds or the wait gives up.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds = 20) {
        // The limit is real time while the engine gets fixed steps of 1/60 s. With pauses of at
        // least 0.3 ms, at most about 3300 frames, or 55 simulated seconds, pass in one real
        // second. The predicate is checked before the first step, so a condition that already
        // holds costs no frame.
        auto start = std::chrono::steady_clock::now();
        while (!done()) {
            if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > maxSeconds)
                return false;
            engine->Step(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }

    // Declared before engine and so destroyed after it.
    TempDir tmp;
    std::unique_ptr<Engine> engine;
    RoutineHost* host = nullptr;
};

// Plays the update screen's part: records what reaches the screen, in order.
class ScreenRecorder {
  public:
    // The listeners capture this, so a recorder must stay where it was created. Create it after
    // SetUp, which removes all listeners.
    ScreenRecorder() {
        using E = EventDefine;
        EventExtend::AddListener<E::PatchStateChange>(
            this, [this](const E::PatchStateChange& m) { lines.push_back("PatchStateChange " + m.tips); });
        EventExtend::AddListener<E::InitlizeFail>(this, [this](auto&) { lines.push_back("InitlizeFail"); });
        EventExtend::AddListener<E::PackageVersionUpdateFailed>(
            this, [this](auto&) { lines.push_back("PackageVersionUpdateFailed"); });
        EventExtend::AddListener<E::PatchManifestUpdateFailed>(
            this, [this](auto&) { lines.push_back("PatchManifestUpdateFailed"); });
        EventExtend::AddListener<E::PatchManifestVerifyFailed>(
            this, [this](auto&) { lines.push_back("PatchManifestVerifyFailed"); });
        EventExtend::AddListener<E::PatchManifestSaveFailed>(
            this, [this](const E::PatchManifestSaveFailed& m) { lines.push_back("PatchManifestSaveFailed " + m.Cause); });
        EventExtend::AddListener<E::WebFileSaveFailed>(this, [this](const E::WebFileSaveFailed& m) {
            lines.push_back("WebFileSaveFailed " + m.FileName + " " + m.Cause);
        });
        // Shares lastError with WebFileDownloadFailed, so it holds the reason of whichever came
        // last.
        EventExtend::AddListener<E::PackageContentRefused>(this, [this](const E::PackageContentRefused& m) {
            lines.push_back("PackageContentRefused " + m.version);
            lastError = m.reason;
        });
        EventExtend::AddListener<E::WebFileDownloadFailed>(this, [this](const E::WebFileDownloadFailed& m) {
            lines.push_back("WebFileDownloadFailed " + m.FileName);
            lastError = m.Error;
        });
        // The line holds version, file count and bytes, such as "FoundUpdateFiles v2 1 120".
        EventExtend::AddListener<E::FoundUpdateFiles>(this, [this](const E::FoundUpdateFiles& m) {
            lines.push_back("FoundUpdateFiles " + m.version + " " + std::to_string(m.TotalCount) + " " +
                            std::to_string(m.TotalSizeBytes));
        });
        // Kept out of lines, so that comparing Events() does not depend on how many progress
        // messages arrive.
        EventExtend::AddListener<E::DownloadProgressUpdate>(this, [this](const E::DownloadProgressUpdate& m) {
            lastProgress = m;
            ++progressCount;
        });
        EventExtend::AddListener<E::PatchProcessDone>(this, [this](const E::PatchProcessDone& m) {
            lines.push_back(std::string("PatchProcessDone ") + (m.needUpdate ? "true" : "false"));
            // Sends the exit event from inside the handler, after the line is recorded. A test
            // that wants to stop at this point sets answerDone to false first.
            if (answerDone) E::PatchProcessExit::SendEventMessage();
        });
    }
    ~ScreenRecorder() { EventGroup::RemoveListener(this); }
    // Matches the whole line, so the values after the event's name must be given too.
    bool Saw(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Lines other than the status texts.
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        // rfind from position 0 can only match at the start, which makes this a prefix test.
        for (auto& l : lines)
            if (l.rfind("PatchStateChange", 0) != 0) out.push_back(l);
        return out;
    }

    std::vector<std::string> lines;
    std::string lastError;
    // Means something only once progressCount is above 0.
    EventDefine::DownloadProgressUpdate lastProgress;
    int progressCount = 0;
    bool answerDone = true;
};

}  // namespace boottest
