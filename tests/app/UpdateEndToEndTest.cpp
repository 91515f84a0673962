// The game itself against a real nginx, with content published by pack_assets as the README
// shows: version 2 recolours the button picture the update screen shares with the game's panels
// and changes a panel's caption; the game shows both after the update and on the next start. A
// download killed half-way goes on where it stopped, and a headless run reaches the same step of
// an update in the same number of frames every time.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Files.h"
#include "engine/package/ContentHash.h"
#include "engine/package/PackageManifest.h"
#include "support/Nginx.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using nginxtest::Nginx;

namespace {

constexpr const char* kFolder = "CDN/PC/" FOODSTALL_VERSION;

using Outcome = process::Result;
using process::Shell;

std::string Quote(const fs::path& p) {
    return "'" + p.string() + "'";
}

// A rectangle of a screenshot, as RGB bytes.
std::vector<uint8_t> Region(const fs::path& png, int x, int y, int w, int h) {
    std::vector<uint8_t> out;
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) return out;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    for (int j = y; j < y + h && j < s->h; ++j)
        for (int i = x; i < x + w && i < s->w; ++i) {
            auto* px = static_cast<uint8_t*>(s->pixels) + j * s->pitch + i * 4;
            out.insert(out.end(), px, px + 3);
        }
    SDL_FreeSurface(s);
    return out;
}

double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.empty() || a.size() != b.size()) return 1e9;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / static_cast<double>(a.size());
}

class UpdateEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The publisher's key, made as the README says.
        Outcome key = Shell(PackTool() + " --new-key " + Quote(tmp.path() / "publisher.pem"));
        ASSERT_EQ(key.status, 0) << key.output;
        publicKey = key.output.substr(0, key.output.find('\n'));
        v1 = CopyAssets("v1");
        v2 = CopyAssets("v2");
        // Version 2: the orange button turns blue, the story's button gets a new caption.
        Recolour(v2 / "sprites/ui/btn_orange.png");
        ReplaceInFile(v2 / "templates/CartoonPanel.json", "\"text\": \"开张营业\"", "\"text\": \"马上开张\"");
        ASSERT_EQ(Pack("--assets " + Quote(v1) + " --builtin " + Quote(tmp.path() / "content") +
                       " --resources " + Quote(v1 / "builtin_resources.txt") + " --version v1")
                      .status,
                  0);
    }
    void TearDown() override {
        nginx.reset();
        if (const char* keep = std::getenv("FOODSTALL_SCREENSHOT_DIR"))
            for (auto& e : fs::directory_iterator(tmp.path()))
                if (e.path().extension() == ".png") fs::copy_file(e.path(), fs::path(keep) / e.path().filename(), fs::copy_options::overwrite_existing);
    }

    static std::string PackTool() { return PACK_ASSETS_BINARY; }
    Outcome Pack(const std::string& args) { return Shell(PackTool() + " --app-version " FOODSTALL_VERSION " " + args); }
    Outcome Publish(const fs::path& assets, const std::string& version) {
        Outcome o = Pack("--assets " + Quote(assets) + " --cdn " + Quote(tmp.path() / "www") + " --version " + version +
                         " --sign-key " + Quote(tmp.path() / "publisher.pem"));
        EXPECT_EQ(o.status, 0) << o.output;
        return o;
    }
    // The game's assets with update settings that trust the test's key and give up quickly.
    fs::path CopyAssets(const std::string& name) {
        fs::path dir = tmp.path() / name;
        fs::copy(FOODSTALL_ASSETS_DIR, dir, fs::copy_options::recursive);
        std::ofstream(dir / "text/updates.json", std::ios::trunc)
            << "{\"publisherKeys\": [\"" << publicKey
            << "\"], \"connectTimeoutSeconds\": 2, \"lowSpeedSeconds\": 2, \"retryDelaySeconds\": 0.05}\n";
        return dir;
    }
    static void ReplaceInFile(const fs::path& file, const std::string& from, const std::string& to) {
        std::string text = Files::ReadText(file).value();
        auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        std::string error;
        ASSERT_TRUE(Files::WriteAtomically(file, text, error)) << error;
    }
    static void Recolour(const fs::path& png) {
        SDL_Surface* loaded = IMG_Load(png.c_str());
        ASSERT_NE(loaded, nullptr);
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        for (int j = 0; j < s->h; ++j)
            for (int i = 0; i < s->w; ++i) {
                auto* px = static_cast<uint8_t*>(s->pixels) + j * s->pitch + i * 4;
                std::swap(px[0], px[2]);
            }
        ASSERT_EQ(IMG_SavePNG(s, png.c_str()), 0);
        SDL_FreeSurface(s);
    }
    // The game headless; host mode against nginx unless content is given to play offline.
    // Its screenshot is <name>.png, its data folder data-<data> (data-<name> unless given).
    Outcome Game(const std::string& name, int frames, const fs::path& content = {}, std::string data = "") {
        if (data.empty()) data = name;
        std::string command = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy FOODSTALL_CONTENT_DIR=" +
                              Quote(content.empty() ? tmp.path() / "content" : content) + " " + FOODSTALL_BINARY +
                              " --headless --seed 1 --frames " + std::to_string(frames) + " --screenshot " +
                              Quote(Shot(name)) + " --data-dir " + Quote(tmp.path() / ("data-" + data));
        if (content.empty()) command += " --play-mode host --server " + nginx->url() + " --accept-updates";
        return Shell(command);
    }
    fs::path Shot(const std::string& name) const { return tmp.path() / (name + ".png"); }
    fs::path Cache(const std::string& run) const { return tmp.path() / ("data-" + run) / "packages/DefaultPackage"; }
    void Serve(const std::string& locations = "") {
        if (!nginx) nginx = std::make_unique<Nginx>(tmp.path() / "nginx", tmp.path() / "www", locations);
        else nginx->Start(locations);
        ASSERT_TRUE(nginx->running()) << "nginx does not start (scripts/setup installs it)";
    }

    TempDir tmp;
    std::string publicKey;
    fs::path v1, v2;
    std::unique_ptr<Nginx> nginx;
};

// Where the story panel's button sits, with its caption, on the 450 x 800 picture.
std::vector<uint8_t> Button(const fs::path& png) {
    return Region(png, 140, 730, 170, 40);
}

TEST_F(UpdateEndToEndTest, TheUpdatesPicturesShowAfterTheUpdateAndOnTheNextStart) {
    Publish(v2, "v2");
    Serve();
    // What version 1 and version 2 look like when built in.
    ASSERT_EQ(Game("builtin-v1", 600, tmp.path() / "content").status, 0);
    ASSERT_EQ(Pack("--assets " + Quote(v2) + " --builtin " + Quote(tmp.path() / "content-v2") + " --resources " +
                   Quote(v2 / "builtin_resources.txt") + " --version v2")
                  .status,
              0);
    ASSERT_EQ(Game("builtin-v2", 600, tmp.path() / "content-v2").status, 0);
    auto before = Button(Shot("builtin-v1")), after = Button(Shot("builtin-v2"));
    ASSERT_GT(MeanDifference(before, after), 20) << "version 2 must look different";

    Outcome first = Game("host", 600);
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("更新完成"), std::string::npos) << first.output;
    EXPECT_LT(MeanDifference(Button(Shot("host")), after), 4) << first.output;

    // The next start on this machine, from the cache; the saves go so that the story shows again.
    for (auto& e : fs::directory_iterator(tmp.path() / "data-host"))
        if (e.is_regular_file()) fs::remove(e.path());
    nginx->ClearLog();
    Outcome second = Game("host-again", 600, {}, "host");
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_NE(second.output.find("初始化补丁包成功,资源版本号:v2"), std::string::npos) << second.output;
    EXPECT_LT(MeanDifference(Button(Shot("host-again")), after), 4);
    EXPECT_EQ(nginx->Count(".bundle"), 0);
}

TEST_F(UpdateEndToEndTest, ADownloadKilledHalfWayGoesOnWhereItStopped) {
    // A text large enough to take a while at the crawl below.
    std::string filler;
    for (uint32_t x = 1; filler.size() < (3u << 20); x = x * 1103515245u + 12345u)
        filler += static_cast<char>('a' + (x >> 16) % 26);
    std::ofstream(v2 / "text/filler.txt") << filler;
    Publish(v2, "v2");
    std::string error;
    auto manifest =
        PackageManifest::Parse(Files::ReadText(tmp.path() / "www" / kFolder / "DefaultPackage_v2.json").value(), error);
    ASSERT_TRUE(manifest) << error;
    const BundleRecord* text = nullptr;
    for (auto& b : manifest->bundles)
        if (b.fileName.find("_text_") != std::string::npos) text = &b;
    ASSERT_NE(text, nullptr);
    Serve("location ~ \\.bundle$ { limit_rate 300k; }");

    // Started, then killed as soon as part of the big bundle is on disk.
    std::string content = "FOODSTALL_CONTENT_DIR=" + (tmp.path() / "content").string();
    std::vector<std::string> args{FOODSTALL_BINARY, "--headless", "--seed", "1", "--frames", "100000",
                                  "--data-dir", (tmp.path() / "data-run").string(), "--play-mode", "host",
                                  "--server", nginx->url(), "--accept-updates"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings{"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", content};
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, FOODSTALL_BINARY, &quiet, nullptr, argv.data(), envp.data()), 0);
    fs::path part = Cache("run") / "bundles" / (text->fileName + ".download");
    uint64_t had = 0;
    for (int i = 0; i < 2000 && had < 400000; ++i) {
        std::error_code ec;
        had = fs::exists(part, ec) ? fs::file_size(part, ec) : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&quiet);
    ASSERT_GE(had, 400000u) << "the download did not start";
    uint64_t kept = fs::file_size(part);
    ASSERT_LT(kept, text->size);

    // The next start asks for the rest only.
    Serve();
    nginx->ClearLog();
    Outcome o = Game("run", 600);
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("更新完成"), std::string::npos) << o.output;
    EXPECT_EQ(ContentHash::Sha256OfFile(Cache("run") / "bundles" / text->fileName).value_or(""), text->sha256);
    bool ranged = false;
    for (auto& r : nginx->Requests())
        if (r.find(text->fileName) != std::string::npos) {
            EXPECT_NE(r.find(" 206 bytes="), std::string::npos) << r;
            uint64_t sent = std::stoull(r.substr(r.rfind(' ') + 1));
            EXPECT_EQ(sent, text->size - kept) << r;
            ranged = true;
        }
    EXPECT_TRUE(ranged);
}

TEST_F(UpdateEndToEndTest, AHeadlessUpdateReachesTheSameStepInTheSameNumberOfFrames) {
    Publish(v2, "v2");
    Serve();
    // A frame count in the middle of the update, and one past its end.
    for (int frames : {12, 150}) {
        std::vector<uint8_t> first;
        for (int run = 0; run < 3; ++run) {
            std::string name = "f" + std::to_string(frames) + "-" + std::to_string(run);
            Outcome o = Game(name, frames);
            ASSERT_EQ(o.status, 0) << o.output;
            auto picture = Files::ReadFile(Shot(name)).value();
            if (run == 0)
                first = picture;
            else
                EXPECT_EQ(picture, first) << frames << " frames, run " << run << " ends elsewhere";
        }
    }
}

}  // namespace
