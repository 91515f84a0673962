// The game's downloader on its own: fetches every file of a folder served over HTTP into a cache
// folder the way the game fetches bundles (ten at a time, each capped, hashed and renamed into
// place), driven by engine frames. Headless frames wait for the network as the headless game's
// do; with --frame-ms the frames are paced like a window's. Prints the seconds from the start of
// the download to its end.
//
//   bench_download --url http://127.0.0.1:8080 --served www --cache /tmp/cache [--frame-ms 16.7]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/package/ContentHash.h"
#include "engine/package/PackageDownloader.h"
#include "engine/package/PackageServices.h"

namespace fs = std::filesystem;

namespace {

class Server : public IContentServer {
  public:
    explicit Server(std::string url) : url_(std::move(url)) {}
    std::string GetRemoteMainURL(const std::string& file) override { return url_ + "/" + file; }
    std::string GetRemoteFallbackURL(const std::string& file) override { return url_ + "/" + file; }

  private:
    std::string url_;
};

}  // namespace

int main(int argc, char** argv) {
    std::string url;
    fs::path served, cache;
    double frameMs = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--url") url = v;
        else if (a == "--served") served = v;
        else if (a == "--cache") cache = v;
        else if (a == "--frame-ms") frameMs = std::atof(v.c_str());
    }
    if (url.empty() || served.empty() || cache.empty()) {
        std::fprintf(stderr, "usage: bench_download --url URL --served DIR --cache DIR [--frame-ms MS]\n");
        return 2;
    }
    Log::SetConsoleOutput(false);
    std::vector<BundleRecord> files;
    for (auto& e : fs::directory_iterator(served)) {
        if (!e.is_regular_file()) continue;
        BundleRecord r;
        r.fileName = e.path().filename().string();
        r.size = e.file_size();
        r.sha256 = ContentHash::Sha256OfFile(e.path()).value_or("");
        files.push_back(r);
    }
    std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return a.fileName < b.fileName; });
    fs::remove_all(cache);
    Engine engine;
    auto downloader = std::make_shared<PackageDownloader>(files, cache, std::make_shared<Server>(url), 10, 3, 60);
    auto start = std::chrono::steady_clock::now();
    downloader->BeginDownload();
    while (!downloader->IsDone()) {
        auto frameStart = std::chrono::steady_clock::now();
        if (frameMs <= 0) OperationRunner::WaitForNetwork();
        engine.Step(1.0f / 60.0f);
        if (frameMs > 0)
            std::this_thread::sleep_until(frameStart + std::chrono::microseconds(static_cast<int64_t>(frameMs * 1000)));
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!downloader->Succeeded()) {
        std::fprintf(stderr, "bench_download: %s\n", downloader->Error().c_str());
        return 1;
    }
    std::printf("%.6f\n", seconds);
    return 0;
}
