// Content updates against a real nginx: a signed version 2 published over a built-in version 1,
// and every way the server, the publication or the disk can fail it. Each case checks what the
// update screen says, that its button's retry (or the next start) takes the update once the fault
// is mended, that the cache holds only verified files, and that nothing unverified is put to use.
#include <sys/mount.h>
#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <memory>

#include "BootTestSupport.h"
#include "boot/BootComponents.h"
#include "boot/BundleServices.h"
#include "boot/PatchOperation.h"
#include "boot/PatchUI.h"
#include "engine/assets/Template.h"
#include "engine/package/AssetBundle.h"
#include "engine/package/ContentHash.h"
#include "engine/package/PackageRelease.h"
#include "engine/package/Signature.h"
#include "engine/runtime/CoreComponents.h"
#include "support/LogCapture.h"
#include "support/Nginx.h"

using namespace boottest;
using nginxtest::Nginx;

namespace {

// Plays whole starts of the boot flow, with a built-in v1 and a v2 on a local nginx. A test spoils
// the served files, the server's configuration or the cache disk, and Start then builds a new
// screen and patch operation, whose prompts RunToMessage and RunToEnd follow by stepping the
// engine. ExpectSoundCache and VersionAtNextStart look at what is left on disk. Three tables run
// through common test bodies: faults to mend and retry, spoilt signatures, and partial downloads.
// The single tests cover replays, mended manifests, refused versions, an unchanged server and the
// pauses between attempts.
constexpr const char* kFolder = "CDN/PC/1.0";

// A small disk for the cache: a tmpfs where the test may mount one, else a limit on the size of
// the files this process writes.
class SmallDisk {
  public:
    // Mounting needs root, and a mount can fail even then, so the outcome decides which limit
    // holds and which cause the screen must name: no space left on a tmpfs, or a file too large
    // under the process limit.
    SmallDisk(const fs::path& dir, std::size_t bytes) : dir_(dir) {
        fs::create_directories(dir);
        std::string opts = "size=" + std::to_string(bytes);
        if (::geteuid() == 0 && ::mount("tmpfs", dir.c_str(), "tmpfs", 0, opts.c_str()) == 0) {
            mounted_ = true;
            expectedCause_ = "存储空间不足";
        } else {
            // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default.
            // Ignored, it lets the write fail with EFBIG, an error the code under test can report.
            std::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &old_);
            rlimit small = old_;
            // Only the soft limit is lowered. The hard limit stays, so Grow can raise the soft one
            // again without privileges.
            small.rlim_cur = bytes;
            ::setrlimit(RLIMIT_FSIZE, &small);
            expectedCause_ = "文件超过了允许的大小";
        }
    }
    // Room for everything again.
    void Grow() {
        if (mounted_)
            ::mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT, "size=16m");
        else
            ::setrlimit(RLIMIT_FSIZE, &old_);
    }
    ~SmallDisk() {
        // MNT_DETACH unmounts even while a file there is still open. Without a mount, the limit of
        // the whole process must be put back, or whatever runs in it later would be limited too.
        if (mounted_)
            ::umount2(dir_.c_str(), MNT_DETACH);
        else
            Grow();
    }
    const std::string& expectedCause() const { return expectedCause_; }

  private:
    fs::path dir_;
    bool mounted_ = false;
    rlimit old_{};
    std::string expectedCause_;
};

// The members named under public are reached by the fault tables, whose functions are not members
// and get the fixture by reference.
class UpdateFaultTest : public BootTest {
  public:
    using BootTest::CacheBundles;
    using BootTest::Pack;
    using BootTest::tmp;

  protected:
    void SetUp() override {
        BootTest::SetUp();
        RegisterCoreComponents();
        RegisterBootComponents();
        v1 = Pack(MakeAssets("v1", "hello one"), true, false, "v1").manifest;
        v2Assets = MakeAssets("v2", "hello two");
        // A larger file, so that a download takes more than one write.
        std::string big;
        // About 27500 lines of some 11 bytes; i * 7919 then reaches about 218 million, well inside
        // an int.
        for (int i = 0; big.size() < 300000; ++i) big += "line " + std::to_string(i * 7919 % 100003) + "\n";
        WriteFile(v2Assets / "text/big.txt", big);
        v2 = Pack(v2Assets, false, true, "v2").manifest;
        nginx = std::make_unique<Nginx>(tmp.path() / "nginx", ServerRoot());
        ASSERT_TRUE(nginx->running()) << "nginx does not start (scripts/setup installs it)";
        BootSettings::hostServerIP = nginx->url();
        BootSettings::appVersion = kAppVersion;
    }
    void TearDown() override {
        EventGroup::RemoveListener(this);
        nginx.reset();
        BootTest::TearDown();
    }

  public:
    fs::path Served(const std::string& file) const { return ServerRoot() / kFolder / file; }
    std::string ManifestFile(const std::string& v = "v2") const { return PackageManifest::FileName("DefaultPackage", v); }
    // The bundle v2 brings that v1 lacks (the texts).
    const BundleRecord& Changed() const {
        // The first bundle of v2 whose file name v1 does not list. Throwing when there is none
        // stops a test whose two versions came out alike.
        for (auto& b : v2.bundles)
            if (!v1.Find(b.fileName)) return b;
        throw std::runtime_error("nothing changed");
    }
    void Sign(const std::string& file, const fs::path& key) {
        std::string error;
        // Signs the served bytes as they stand now, so it has to run after the last change to the
        // file. An ASSERT that fails here leaves only this function; the caller goes on.
        auto sig = Signature::Sign(key, Files::ReadText(Served(file)).value(), error);
        ASSERT_TRUE(sig) << error;
        WriteFile(Served(PackageRelease::SignatureFileName(file)), *sig + "\n");
    }
    // The publisher changes the served manifest and signs it again.
    void RewriteManifest(const std::function<void(PackageManifest&)>& change, const fs::path& key = PublisherKey()) {
        std::string error;
        auto m = PackageManifest::Parse(Files::ReadText(Served(ManifestFile())).value(), error).value();
        change(m);
        WriteFile(Served(ManifestFile()), m.ToJson());
        // Signed again with the publisher's key, the change gets past the signature check and
        // meets the checks of the manifest's content. The version file stays as it was.
        Sign(ManifestFile(), key);
    }
    // A bundle file served under a new name with these bytes as stored, listed in the manifest.
    void ServeBundle(const std::string& name, const std::vector<uint8_t>& stored, std::vector<std::string> assets) {
        std::string error;
        fs::create_directories(Served(name).parent_path());
        ASSERT_TRUE(Files::WriteAtomically(Served(name), stored.data(), stored.size(), error));
        // Size and hashes describe the stored bytes truthfully, so the download succeeds and the
        // fault shows only when the bundle is opened.
        RewriteManifest([&](PackageManifest& m) {
            BundleRecord r;
            r.fileName = name;
            r.size = stored.size();
            r.sha256 = ContentHash::Sha256(stored.data(), stored.size());
            r.crc32 = ContentHash::Crc32(stored.data(), stored.size());
            r.assets = std::move(assets);
            m.bundles.push_back(r);
        });
    }

    // The update screen and the patch operation of one start.
    void Start() {
        // Drops the handlers of the last screen and operation too, and the fixture's own, which is
        // why PatchProcessExit is listened to again below.
        EventGroup::RemoveAllListener();
        Packages::Destroy();
        // The screen's template is read from the assets folder, not from the package under update,
        // so the screen can be built before that package is ready.
        Assets::SetProvider(std::make_unique<FolderAssetProvider>(Assets::DefaultRoot()));
        if (screenObject) GameObject::Destroy(screenObject);
        const Template* t = Assets::Load<Template>("PatchUI");
        ASSERT_NE(t, nullptr);
        screenObject = t->Instantiate();
        ui = screenObject->GetComponent<PatchUI>();
        EventExtend::AddListener<EventDefine::PatchProcessExit>(this, [this](auto&) { exited = true; });
        exited = false;
        op = std::make_shared<PatchOperation>("DefaultPackage", "BuiltinBuildPipeline", PlayMode::HostPlayMode);
        Packages::Initialize();
        Packages::StartOperation(op);
    }
    bool BoxShown() const { return ui->messageBox->activeSelf(); }
    std::string Message() const { return ui->msgContent->text(); }
    void Press() {
        // This fixture opens no display, so the handler is called directly; the step lets the flow
        // act on the answer before the next check.
        ui->confirm->onClick.Invoke();
        engine->Step(1.0f / 60.0f);
    }
    // Runs until the screen asks something other than the offer of a download (which is taken).
    bool RunToMessage(double seconds = 20) {
        return RunUntil(
            [&] {
                // The end of the flow counts as well, so a caller that expects a question must
                // check IsDone or the text. False means the time ran out.
                if (op->IsDone()) return true;
                if (!BoxShown()) return false;
                if (ui->prompt() != PatchUI::Prompt::FoundUpdate) return true;
                Press();
                return false;
            },
            seconds);
    }
    // Runs the flow to its end, taking the update and closing "更新完成".
    bool RunToEnd() {
        return RunUntil([&] {
            if (op->IsDone()) return true;
            // Retry prompts are left alone: a failure that comes back keeps the box open until
            // RunUntil gives up, and the caller's ASSERT fails.
            if (BoxShown() && (ui->prompt() == PatchUI::Prompt::FoundUpdate || ui->prompt() == PatchUI::Prompt::Done ||
                               ui->prompt() == PatchUI::Prompt::Refused))
                Press();
            return false;
        });
    }
    std::string Text(const std::string& name) {
        // The lookup goes through the package and not the folder the screen came from; "<missing>"
        // makes a text that is not there show up in the comparison.
        Packages::SetDefaultPackage(Packages::GetPackage("DefaultPackage"));
        return Assets::LoadText(name).value_or("<missing>");
    }
    // The version a fresh start would play, from what the cache holds.
    std::string VersionAtNextStart() {
        // A package object of its own, beside the running one, initialised under the same package
        // name. It is not told to request a version here, so the answer is the one it settles on
        // by itself.
        ContentPackage pkg("DefaultPackage");
        PackageSetup setup;
        setup.mode = PackageMode::Host;
        setup.server = std::make_shared<RemoteServices>(nginx->url(), nginx->url());
        auto init = pkg.InitializeAsync(setup);
        EXPECT_TRUE(RunUntil([&] { return init->IsDone(); }));
        return pkg.GetPackageVersion();
    }
    // Every bundle file in the cache is one the publisher listed, with its size and hash; beside
    // them only parts of downloads and what a part remembers of its server.
    void ExpectSoundCache(const std::string& what) {
        // With the error code, a cache folder that does not exist yet gives an empty loop and no
        // exception.
        std::error_code ec;
        for (auto& e : fs::directory_iterator(CacheBundles(), ec)) {
            std::string name = e.path().filename().string();
            if (name.ends_with(".download") || name.ends_with(".download.validator")) continue;
            const BundleRecord* r = v2.Find(name);
            if (!r) r = v1.Find(name);
            ASSERT_NE(r, nullptr) << what << ": stray " << name;
            EXPECT_EQ(ContentHash::Sha256OfFile(e.path()).value_or(""), r->sha256) << what << ": " << name;
        }
        // The traversal cases use names such as ../../evil.bundle, which would land above the
        // bundle folder, so the whole temporary tree is searched.
        for (auto& e : fs::recursive_directory_iterator(tmp.path(), ec))
            EXPECT_EQ(e.path().filename().string().find("evil"), std::string::npos) << what << ": " << e.path();
    }

    // Republish replaces v2 with what it has just published, so Changed and the cache check follow
    // the mended version.
    PackageManifest v1, v2;
    fs::path v2Assets;
    std::unique_ptr<Nginx> nginx;
    std::shared_ptr<PatchOperation> op;
    GameObject* screenObject = nullptr;
    PatchUI* ui = nullptr;
    bool exited = false;
};

// One way an update goes wrong. The fault is made before the start; mending it and pressing the
// screen's button (or, where the flow has ended, starting again) must bring version 2.
struct Fault {
    const char* name;
    // The functions take the base class, as the helpers they share with the signature cases do;
    // those that need saved, hole or disk cast to UpdateFaults, the one fixture this table runs
    // with.
    std::function<void(UpdateFaultTest&)> make;
    // A function, as the text can name the bundle v2 changed, known only after SetUp has packed
    // it.
    std::function<std::string(UpdateFaultTest&)> message;  // what the screen says
    std::function<void(UpdateFaultTest&)> mend;
    bool startAgain = false;  // the flow ended: the next start takes the mended version
};

// GoogleTest finds this by its name and prints the case's name in a failure instead of the raw
// bytes of the struct.
void PrintTo(const Fault& f, std::ostream* os) {
    *os << f.name;
}

class UpdateFaults : public UpdateFaultTest, public ::testing::WithParamInterface<Fault> {
  public:
    // Served locations of the bundle that v2 changed, in the server block.
    std::string AtChanged(const std::string& body) {
        // An exact match ("=") touches one file; the version file and the manifest are still
        // served, so the flow gets as far as the download.
        return "location = /" + std::string(kFolder) + "/" + Changed().fileName + " { " + body + " }";
    }
    // Held by the fixture because the fault must last until it is mended, long after make has
    // returned.
    std::unique_ptr<nginxtest::BlackHole> hole;
    std::unique_ptr<SmallDisk> disk;
    std::vector<uint8_t> saved;
};

std::string DownloadFailed(UpdateFaultTest& t) {
    return "文件" + t.Changed().fileName + "下载失败，请检查网络";
}
std::string Refused(UpdateFaultTest&) {
    return "更新清单校验失败";
}
void Republish(UpdateFaultTest& t) {
    // Written again, as pack_assets does, with the next sequence number.
    t.v2 = t.Pack(t.v2Assets, false, true, "v2").manifest;
}

TEST_P(UpdateFaults, AreToldRetriedAndNeverLeaveUnverifiedContent) {
    LogCapture log;
    const Fault& f = GetParam();
    // The fault is in place before the flow starts, and mend runs while the box is still open, so
    // the press that follows meets a sound server or disk.
    f.make(*this);
    Start();
    ASSERT_TRUE(RunToMessage()) << f.name;
    // RunToMessage also succeeds when the flow ends, so this tells a question from a silent
    // finish.
    ASSERT_FALSE(op->IsDone()) << f.name;
    EXPECT_EQ(Message(), f.message(*this)) << f.name;
    // Nothing of version 2 is in use, or will be at the next start.
    ExpectSoundCache(f.name);
    EXPECT_EQ(VersionAtNextStart(), "v1") << f.name;
    EXPECT_FALSE(fs::exists(tmp.path() / "cache/DefaultPackage/DefaultPackage.version")) << f.name;

    f.mend(*this);
    if (f.startAgain) {
        Press();  // "continue with the current content"
        ASSERT_TRUE(RunUntil([&] { return op->IsDone(); })) << f.name;
        // The refusal must leave v1 playable in this very run, before the second start takes v2.
        EXPECT_EQ(Text("hello"), "hello one") << f.name;
        Start();
    } else {
        Press();  // the retry
    }
    ASSERT_TRUE(RunToEnd()) << f.name;
    EXPECT_TRUE(op->Succeeded()) << f.name;
    EXPECT_EQ(Text("hello"), "hello two") << f.name;
    ExpectSoundCache(f.name);
    EXPECT_EQ(VersionAtNextStart(), "v2") << f.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateFaults,
    ::testing::Values(
        Fault{"server down", [](UpdateFaultTest& t) { t.nginx->Stop(); },
              [](UpdateFaultTest&) { return std::string("获取版本号失败，请检查网络"); },
              [](UpdateFaultTest& t) { t.nginx->Start(); }},
        Fault{"bundle not found",
              [](UpdateFaultTest& t) {
                  auto& f = static_cast<UpdateFaults&>(t);
                  f.saved = Files::ReadFile(t.Served(t.Changed().fileName)).value();
                  fs::remove(t.Served(t.Changed().fileName));
              },
              DownloadFailed,
              [](UpdateFaultTest& t) {
                  auto& f = static_cast<UpdateFaults&>(t);
                  std::string e;
                  Files::WriteAtomically(t.Served(t.Changed().fileName), f.saved.data(), f.saved.size(), e);
              }},
        Fault{"server error", [](UpdateFaultTest& t) {
                  t.nginx->Start(static_cast<UpdateFaults&>(t).AtChanged("return 500;"));
              },
              DownloadFailed, [](UpdateFaultTest& t) { t.nginx->Start(); }},
        Fault{"server stalls",
              [](UpdateFaultTest& t) {
                  auto& f = static_cast<UpdateFaults&>(t);
                  f.hole = std::make_unique<nginxtest::BlackHole>();
                  // nginx would itself answer 504 after its default minute of silence; with an
                  // hour the client has to give up by itself, and within the 20 seconds
                  // RunToMessage allows.
                  t.nginx->Start(f.AtChanged("proxy_pass http://127.0.0.1:" + std::to_string(f.hole->port()) +
                                             "; proxy_read_timeout 1h;"));
              },
              DownloadFailed, [](UpdateFaultTest& t) { t.nginx->Start(); }},
        Fault{"server trickles", [](UpdateFaultTest& t) {
                  // At 8 bytes a second, 64 KiB would take over two hours. Data keeps coming, so a
                  // limit on silence alone would not end this download.
                  t.nginx->Start(static_cast<UpdateFaults&>(t).AtChanged("limit_rate 8;"));
              },
              DownloadFailed, [](UpdateFaultTest& t) { t.nginx->Start(); }},
        Fault{"bundle truncated",
              [](UpdateFaultTest& t) {
                  auto& f = static_cast<UpdateFaults&>(t);
                  f.saved = Files::ReadFile(t.Served(t.Changed().fileName)).value();
                  std::string e;
                  // Half the bytes under an unchanged manifest: nginx sends a complete answer of
                  // the wrong length, not a broken one.
                  Files::WriteAtomically(t.Served(t.Changed().fileName), f.saved.data(), f.saved.size() / 2, e);
              },
              DownloadFailed,
              [](UpdateFaultTest& t) {
                  auto& f = static_cast<UpdateFaults&>(t);
                  std::string e;
                  Files::WriteAtomically(t.Served(t.Changed().fileName), f.saved.data(), f.saved.size(), e);
              }},
        Fault{"bundle with a wrong hash",
              [](UpdateFaultTest& t) {
                  auto& f = static_cast<UpdateFaults&>(t);
                  f.saved = Files::ReadFile(t.Served(t.Changed().fileName)).value();
                  auto bad = f.saved;
                  // XOR with a non-zero value surely changes the byte, while the length stays
                  // right, so only the hash can tell.
                  bad[bad.size() / 3] ^= 0x5A;
                  std::string e;
                  Files::WriteAtomically(t.Served(t.Changed().fileName), bad.data(), bad.size(), e);
              },
              DownloadFailed,
              [](UpdateFaultTest& t) {
                  auto& f = static_cast<UpdateFaults&>(t);
                  std::string e;
                  Files::WriteAtomically(t.Served(t.Changed().fileName), f.saved.data(), f.saved.size(), e);
              }},
        Fault{"bundle longer than declared",
              [](UpdateFaultTest& t) {
                  auto& f = static_cast<UpdateFaults&>(t);
                  f.saved = Files::ReadFile(t.Served(t.Changed().fileName)).value();
                  auto more = f.saved;
                  more.resize(more.size() * 3, 'x');
                  std::string e;
                  Files::WriteAtomically(t.Served(t.Changed().fileName), more.data(), more.size(), e);
              },
              DownloadFailed,
              [](UpdateFaultTest& t) {
                  auto& f = static_cast<UpdateFaults&>(t);
                  std::string e;
                  Files::WriteAtomically(t.Served(t.Changed().fileName), f.saved.data(), f.saved.size(), e);
              }},
        Fault{"size of zero",
              [](UpdateFaultTest& t) {
                  t.RewriteManifest([&](PackageManifest& m) {
                      for (auto& b : m.bundles)
                          if (b.fileName == t.Changed().fileName) b.size = 0;
                  });
              },
              Refused, Republish},
        Fault{"huge size",
              [](UpdateFaultTest& t) {
                  t.RewriteManifest([&](PackageManifest& m) {
                      // The largest 64-bit value: adding any other size to it wraps round, so a
                      // sum of sizes cannot be relied on to show it.
                      for (auto& b : m.bundles)
                          if (b.fileName == t.Changed().fileName) b.size = UINT64_MAX;
                  });
              },
              Refused, Republish},
        Fault{"traversal name in the manifest",
              [](UpdateFaultTest& t) {
                  // The name is signed along with the rest, so the signature is valid and the name
                  // itself has to be refused.
                  t.RewriteManifest([&](PackageManifest& m) { m.bundles[0].fileName = "../../evil.bundle"; });
              },
              Refused, Republish},
        Fault{"traversal name in a bundle",
              [](UpdateFaultTest& t) {
                  std::vector<uint8_t> bytes = AssetBundle::Build({{"../../evil.txt", {'x'}}});
                  // Scrambled with the stream's key, as a stored bundle is, so that opening it
                  // gets as far as the entry's name.
                  ScrambleBytes(bytes, BundleStream::KEY);
                  t.ServeBundle("defaultpackage_extra_0.bundle", bytes, {"text/extra.txt"});
              },
              [](UpdateFaultTest&) { return std::string("新版本v2的内容无法使用，继续使用当前版本"); },
              [](UpdateFaultTest& t) {
                  fs::remove(t.Served("defaultpackage_extra_0.bundle"));
                  Republish(t);
              },
              true},
        Fault{"unreadable content behind a good hash",
              [](UpdateFaultTest& t) {
                  std::vector<uint8_t> noise(5000);
                  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 131 + 7);
                  t.ServeBundle("defaultpackage_tables_1.bundle", noise, {"tables/numbers.csv"});
              },
              [](UpdateFaultTest&) { return std::string("新版本v2的内容无法使用，继续使用当前版本"); },
              [](UpdateFaultTest& t) {
                  fs::remove(t.Served("defaultpackage_tables_1.bundle"));
                  Republish(t);
              },
              true},
        Fault{"a template that cannot be read",
              [](UpdateFaultTest& t) {
                  // 1e400 is beyond the largest double, about 1.8e308. The bundle is well made and
                  // signed; only the template inside is at fault.
                  WriteFile(t.v2Assets / "templates/Broken.json", R"({"name": "Broken", "active": 1e400})");
                  Republish(t);
              },
              [](UpdateFaultTest&) { return std::string("新版本v2的内容无法使用，继续使用当前版本"); },
              [](UpdateFaultTest& t) {
                  fs::remove(t.v2Assets / "templates/Broken.json");
                  Republish(t);
              },
              true},
        Fault{"a full disk",
              [](UpdateFaultTest& t) {
                  auto& f = static_cast<UpdateFaults&>(t);
                  // Set up before the start, so the cache is written under the limit. The changed
                  // bundle needs more than these 65536 bytes.
                  f.disk = std::make_unique<SmallDisk>(t.tmp.path() / "cache", 64 * 1024);
              },
              [](UpdateFaultTest& t) {
                  return "文件" + t.Changed().fileName + "无法保存：" +
                         static_cast<UpdateFaults&>(t).disk->expectedCause();
              },
              [](UpdateFaultTest& t) {
                  auto& f = static_cast<UpdateFaults&>(t);
                  // The partial file is gone, not left to fill the disk.
                  EXPECT_FALSE(fs::exists(PackageDownloader::PartFile(t.CacheBundles(), t.Changed().fileName)));
                  f.disk->Grow();
              }}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in a case's name: "server down"
        // becomes "server_down". isalnum is undefined for negative values other than EOF, hence
        // the cast.
        std::string n = info.param.name;
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// What a hostile server or a tampered CDN can make of a signed publication: each is refused
// before anything of it is downloaded, and the retry takes the publication once it is whole.
struct Tampering {
    const char* name;
    std::function<void(UpdateFaultTest&)> make;
    // The text after "refused: ", matched from its start, so the log line may go on after it.
    const char* logged;  // the reason in the log line
};

void PrintTo(const Tampering& t, std::ostream* os) {
    *os << t.name;
}

class SignatureCases : public UpdateFaultTest, public ::testing::WithParamInterface<Tampering> {};

TEST_P(SignatureCases, AreRefusedBeforeAnythingIsDownloaded) {
    LogCapture log;
    const Tampering& c = GetParam();
    c.make(*this);
    nginx->ClearLog();
    Start();
    ASSERT_TRUE(RunToMessage()) << c.name;
    EXPECT_EQ(Message(), "更新清单校验失败") << c.name;
    EXPECT_EQ(ui->confirm->gameObject()->GetComponentInChildren<::Text>()->text(), "重试");
    EXPECT_TRUE(log.HasPrefix(LogLevel::Error, std::string("the manifest of version v2 is refused: ") + c.logged))
        << c.name;
    // Neither a bundle request nor a cached manifest may come of a refused publication, and the
    // package in use stays at v1.
    EXPECT_EQ(nginx->Count(".bundle"), 0) << c.name;
    EXPECT_FALSE(fs::exists(tmp.path() / "cache/DefaultPackage" / ManifestFile())) << c.name;
    EXPECT_EQ(Packages::GetPackage("DefaultPackage")->GetPackageVersion(), "v1") << c.name;
    EXPECT_EQ(VersionAtNextStart(), "v1") << c.name;

    Republish(*this);
    Press();  // back to the version file
    ASSERT_TRUE(RunToEnd()) << c.name;
    EXPECT_EQ(Text("hello"), "hello two") << c.name;
}

std::vector<Tampering> Tamperings() {
    return {
        Tampering{"unsigned",
                  [](UpdateFaultTest& t) {
                      fs::remove(t.Served("DefaultPackage.version.sig"));
                      fs::remove(t.Served(PackageRelease::SignatureFileName(t.ManifestFile())));
                  },
                  "the version file: it is not signed"},
        Tampering{"signed with another key",
                  [](UpdateFaultTest& t) {
                      fs::path other = t.tmp.path() / "other.pem";
                      std::string e;
                      ASSERT_TRUE(Signature::GenerateKey(other, e)) << e;
                      // Both signatures are well formed and match their files; only the key is
                      // wrong.
                      t.Sign("DefaultPackage.version", other);
                      t.Sign(t.ManifestFile(), other);
                  },
                  "the version file: it is not signed by the publisher"},
        Tampering{"altered manifest",
                  [](UpdateFaultTest& t) {
                      std::string text = Files::ReadText(t.Served(t.ManifestFile())).value();
                      // 64 characters replace 64, so the JSON still parses and only the signature
                      // tells that the hash was altered.
                      text.replace(text.find(t.Changed().sha256), 64, std::string(64, 'b'));
                      WriteFile(t.Served(t.ManifestFile()), text);
                  },
                  "the manifest: it is not signed by the publisher"},
        Tampering{"altered version file",
                  [](UpdateFaultTest& t) { WriteFile(t.Served("DefaultPackage.version"), "v2\nsequence 9\n"); },
                  "the version file: it is not signed by the publisher"},
        Tampering{"older signed manifest for a newer version file",
                  [](UpdateFaultTest& t) {
                      // Both are read before Republish overwrites them. The pair is genuine, so
                      // the signature holds and only the numbers give it away: 1 in the manifest,
                      // 2 in the version file.
                      std::string oldManifest = Files::ReadText(t.Served(t.ManifestFile())).value();
                      std::string oldSignature =
                          Files::ReadText(t.Served(PackageRelease::SignatureFileName(t.ManifestFile()))).value();
                      Republish(t);  // sequence 2
                      WriteFile(t.Served(t.ManifestFile()), oldManifest);
                      WriteFile(t.Served(PackageRelease::SignatureFileName(t.ManifestFile())), oldSignature);
                  },
                  "the manifest's sequence number 1 is not the version file's 2"}};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SignatureCases, ::testing::ValuesIn(Tamperings()),
    [](const auto& info) {
        std::string n = info.param.name;
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// A version signed long ago, served again after a newer one was taken, is a replay.
TEST_F(UpdateFaultTest, AnOlderSignedVersionAfterANewerOneIsRefusedAsAReplay) {
    LogCapture log;
    // Number 5 is given by hand and leaves room for a lower one, 3, and a higher one, 6.
    v2 = Pack(v2Assets, false, true, "v2", 5).manifest;
    Start();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Text("hello"), "hello two");
    // The server goes back to what it published as number 3.
    Pack(MakeAssets("v1b", "hello again"), false, true, "v1b", 3);
    Start();
    ASSERT_TRUE(RunToMessage());
    EXPECT_EQ(Message(), "更新清单校验失败");
    EXPECT_TRUE(log.HasPrefix(LogLevel::Error, "the manifest of version v1b is refused: its sequence number 3 is not "
                                               "above 5 of the version in use (a replay)"));
    EXPECT_EQ(VersionAtNextStart(), "v2");
    // A roll-back is the old content under a new number.
    Pack(MakeAssets("v1b", "hello again"), false, true, "v1b", 6);
    // 6 is above 5, so the same content that was refused under 3 is taken now; the order of the
    // numbers counts, not the name or age of the content.
    Press();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Text("hello"), "hello again");
}

// The publisher mended a broken manifest under the same version name: the next start fetches
// the manifest again instead of using the one it cached.
TEST_F(UpdateFaultTest, AManifestMendedUnderTheSameVersionIsFetchedAgain) {
    LogCapture log;
    // Properly signed but with a hash the served file will not match, so the manifest is accepted
    // and cached, and the bundle fails its check.
    RewriteManifest([&](PackageManifest& m) {
        for (auto& b : m.bundles)
            if (b.fileName == Changed().fileName) b.sha256 = std::string(64, 'a');
    });
    Start();
    ASSERT_TRUE(RunToMessage());
    EXPECT_EQ(Message(), DownloadFailed(*this));
    Republish(*this);  // sequence 2, the right hash
    nginx->ClearLog();
    Start();
    ASSERT_TRUE(RunToEnd());
    // Exactly one fetch: the cached copy, number 1, does not fit the version file's 2 and is
    // dropped rather than used.
    EXPECT_EQ(nginx->Count("/" + ManifestFile() + " 200"), 1);
    EXPECT_TRUE(log.HasPrefix(LogLevel::Warning, "Package DefaultPackage: the cached manifest of v2 is not sound"));
    EXPECT_EQ(Text("hello"), "hello two");
}

// Content refused once is not fetched again at the next start; the player plays on.
TEST_F(UpdateFaultTest, ARefusedVersionIsNotTakenAgain) {
    LogCapture log;
    std::vector<uint8_t> noise(3000, 0x42);
    ServeBundle("defaultpackage_tables_1.bundle", noise, {"tables/numbers.csv"});
    Start();
    ASSERT_TRUE(RunToMessage());
    EXPECT_EQ(ui->prompt(), PatchUI::Prompt::Refused);
    Press();
    ASSERT_TRUE(RunUntil([&] { return op->IsDone(); }));
    EXPECT_TRUE(log.HasPrefix(LogLevel::Error, "Package DefaultPackage: version v2 (sequence 1) is refused: bundle "));
    nginx->ClearLog();
    Start();
    ASSERT_TRUE(RunUntil([&] { return op->IsDone(); }));  // nothing asked: no box at all
    // The refusal is remembered across starts, and no bundle is fetched to find it out again.
    EXPECT_EQ(nginx->Count(".bundle"), 0);
    EXPECT_EQ(Text("hello"), "hello one");
    EXPECT_TRUE(log.HasPrefix(LogLevel::Warning, "Package DefaultPackage: version v2 (sequence 1) was refused before"));
}

// A server whose version is the built-in one: nothing to do, and nothing to warn about at the
// next start either.
TEST_F(UpdateFaultTest, TheBuiltInVersionOnTheServerNeedsNothingAndWarnsOfNothing) {
    Pack(MakeAssets("v1", "hello one"), false, true, "v1");
    // The second pass starts from what the first left in the cache. Each has its own LogCapture,
    // so the counts are of one start.
    for (int start = 0; start < 2; ++start) {
        LogCapture log;
        Start();
        ASSERT_TRUE(RunUntil([&] { return op->IsDone(); }));
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0) << start;
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 0) << start;
        EXPECT_FALSE(BoxShown());
    }
    EXPECT_EQ(nginx->Count(".json"), 0);
}

// The attempts of a failing file come after pauses that double, on the game's clock.
TEST_F(UpdateFaultTest, RetriesOfAFileWaitLongerEachTime) {
    UpdateSettings settings;
    settings.retryDelaySeconds = 0.5;
    BundleRecord missing{"missing.bundle", 10, std::string(64, '0'), "0", {}};
    auto downloader = std::make_shared<PackageDownloader>(
        std::vector<BundleRecord>{missing}, CacheBundles(),
        std::make_shared<RemoteServices>(nginx->url(), nginx->url()), 10, 3, 60, settings);
    std::string failed;
    downloader->SetErrorCallback([&](const std::string& file, const std::string&) { failed = file; });
    float start = engine->unscaledTime();
    downloader->BeginDownload();
    for (int frame = 0; frame < 600 && !downloader->IsDone(); ++frame) {
        // Waits for the network in real time without moving the game's clock, so a slow answer
        // does not lengthen the measured pauses. 600 frames are 10 seconds of that clock, enough
        // for the 3.5 expected.
        OperationRunner::WaitForNetwork();
        engine->Step(1.0f / 60.0f);
    }
    ASSERT_TRUE(downloader->IsDone());
    EXPECT_EQ(failed, "missing.bundle");
    // 0.5 + 1 + 2 seconds of pauses between the four attempts, and a frame or two for each answer.
    EXPECT_NEAR(engine->unscaledTime() - start, 3.5f, 0.25f);
    // nginx writes its log line after the answer has gone out, so the last one may lag behind the
    // client.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(nginx->Count("/missing.bundle 404"), 4);
}

// A partial file goes on with a range request only where the server still has the same file and
// answers ranges; otherwise the download starts over. Either way the whole file's hash decides.
struct Resumption {
    const char* name;
    bool fileChanged;
    // This replaces the rate limit the first attempt ran under; max_ranges 0 makes nginx ignore
    // range requests.
    const char* locations;  // of the server the second attempt meets
    const char* answer;     // its status for the range request
};

void PrintTo(const Resumption& r, std::ostream* os) {
    *os << r.name;
}

class PartialDownloads : public UpdateFaultTest, public ::testing::WithParamInterface<Resumption> {};

TEST_P(PartialDownloads, GoOnOnlyWhereTheServerHasTheSameFile) {
    const Resumption& c = GetParam();
    std::vector<uint8_t> before(1500000), after(1500000);
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Two different patterns of one length, so a file joined from both would have the right
        // size and only the hash would show it.
        before[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
        after[i] = static_cast<uint8_t>((i * 40503u + 17) >> 5);
    }
    const std::vector<uint8_t>& wanted = c.fileChanged ? after : before;
    // When the file is to change, the record describes the new bytes from the start, though the
    // first attempt still receives the old ones.
    BundleRecord r{"f.bundle", wanted.size(), ContentHash::Sha256(wanted.data(), wanted.size()), "0", {}};
    std::string error;
    ASSERT_TRUE(Files::WriteAtomically(ServerRoot() / "f.bundle", before.data(), before.size(), error));
    // 1500000 bytes at 300k a second take about 5 seconds, which leaves time to stop the download
    // after the first 200000.
    ASSERT_TRUE(nginx->Start("location = /f.bundle { limit_rate 300k; }"));
    auto server = std::make_shared<RemoteServices>(nginx->url(), nginx->url());
    fs::path part = PackageDownloader::PartFile(CacheBundles(), "f.bundle");
    {
        auto first = std::make_shared<PackageDownloader>(std::vector<BundleRecord>{r}, CacheBundles(), server, 10, 3, 60);
        first->BeginDownload();
        ASSERT_TRUE(RunUntil([&] {
            std::error_code ec;
            return fs::exists(part, ec) && fs::file_size(part, ec) > 200000;
        }));
        first->Abort();
    }
    // Read after Abort, when the part no longer grows; the range request must begin at exactly
    // this byte.
    uint64_t kept = fs::file_size(part);
    ASSERT_LT(kept, r.size);
    if (c.fileChanged) {
        ASSERT_TRUE(Files::WriteAtomically(ServerRoot() / "f.bundle", after.data(), after.size(), error));
        // nginx builds Last-Modified from the modification time and the ETag from that time and
        // the size. The size is unchanged and both writes could fall within one second, so the
        // time is moved to make them differ.
        fs::last_write_time(ServerRoot() / "f.bundle", fs::file_time_type::clock::now() + std::chrono::hours(1));
    }
    ASSERT_TRUE(nginx->Start(c.locations));
    auto second = std::make_shared<PackageDownloader>(std::vector<BundleRecord>{r}, CacheBundles(), server, 10, 3, 60);
    second->BeginDownload();
    ASSERT_TRUE(RunUntil([&] { return second->IsDone(); }));
    EXPECT_TRUE(second->Succeeded()) << second->Error();
    EXPECT_EQ(ContentHash::Sha256OfFile(CacheBundles() / "f.bundle").value_or(""), r.sha256);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto requests = nginx->Requests();
    ASSERT_FALSE(requests.empty());
    std::string last = requests.back();
    // A range from the kept byte is asked for in each case, and the status tells what came: 206
    // the rest, 200 the whole file. With 262144 bytes kept, the "same file" line starts "/f.bundle
    // 206 bytes=262144-".
    EXPECT_EQ(last.rfind("/f.bundle " + std::string(c.answer) + " bytes=" + std::to_string(kept) + "-", 0), 0u)
        << last;
}

INSTANTIATE_TEST_SUITE_P(Cases, PartialDownloads,
                         ::testing::Values(Resumption{"same file", false, "", "206"},
                                           Resumption{"file changed on the server", true, "", "200"},
                                           Resumption{"server without ranges", false, "max_ranges 0;", "200"}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (auto& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

}  // namespace
