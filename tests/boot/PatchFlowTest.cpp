// The patch steps against a loopback content server: offline play from the built-in content, an
// update that downloads only what is missing after the player agrees, and a server that is down
// or lies, with the retries the update screen offers.
#include <memory>

#include "BootTestSupport.h"
#include "boot/BundleServices.h"
#include "boot/PatchOperation.h"
#include "boot/PatchSteps.h"
#include "engine/package/ContentHash.h"
#include "support/LogCapture.h"

using namespace boottest;
using E = EventDefine;

namespace {

// Runs the whole patch operation as the game would, with a recorder standing in for the update
// screen. A test packs content, may start a loopback server and make it lie about one file, then
// calls Start; RunUntil keeps things going until an event or the end of the operation is seen.
// Steps report through events, and a step that fails or needs consent waits until the test sends
// the matching user event. Content and recorder must be ready before Start, or early lines would
// be missed. Tests that start twice destroy the packages and remove all listeners in between, so
// the first run does not react to the second.
class PatchFlowTest : public BootTest {
  protected:
    // The settings are filled in before the operation starts, because the server address is built
    // from them. Without a server the address is left alone, which lets a test set its own
    // beforehand.
    std::shared_ptr<PatchOperation> Start(PlayMode mode) {
        if (server) BootSettings::hostServerIP = server->url();
        BootSettings::appVersion = kAppVersion;
        auto op = std::make_shared<PatchOperation>("DefaultPackage", "BuiltinBuildPipeline", mode);
        Packages::Initialize();
        Packages::StartOperation(op);
        return op;
    }
    // Built-in v1; the server has v2 where "hello" changed.
    void BuiltinV1ServerV2() {
        v1 = Pack(MakeAssets("v1", "hello one"), true, false, "v1").manifest;
        v2 = Pack(MakeAssets("v2", "hello two"), false, true, "v2").manifest;
        server = std::make_unique<ContentServer>(ServerRoot());
    }
    // The bundle that v2 changed.
    const BundleRecord& Changed() const {
        // A bundle with new content gets a new file name, so the changed one is the v2 bundle
        // whose name v1 does not have.
        for (auto& b : v2.bundles)
            if (!v1.Find(b.fileName)) return b;
        // Two equal versions would be a mistake in the test's set-up; throwing ends the test
        // instead of returning a reference to nothing.
        throw std::runtime_error("nothing changed");
    }
    // Satisfied by a line that was seen earlier too, so a repeated event has to be awaited by
    // counting Events() instead.
    bool WaitFor(ScreenRecorder& screen, const std::string& line) {
        return RunUntil([&] { return screen.Saw(line); });
    }
    // Reads through the asset loader as the game does, which needs the package made the default
    // first. The placeholder turns a missing asset into a readable mismatch.
    std::string Text(const std::string& name) {
        Packages::SetDefaultPackage(Packages::GetPackage("DefaultPackage"));
        return Assets::LoadText(name).value_or("<missing>");
    }

    PackageManifest v1, v2;
    std::unique_ptr<ContentServer> server;
};

// The complete list of lines is compared, so it also proves that no download or cache-clearing
// step was entered.
TEST_F(PatchFlowTest, OfflineModePlaysFromTheBuiltInContentWithoutAnyDownload) {
    LogCapture log;
    Pack(MakeAssets("v1", "hello one"), true, false, "v1");
    ScreenRecorder screen;
    auto op = Start(PlayMode::OfflinePlayMode);
    ASSERT_TRUE(RunUntil([&] { return op->IsDone(); }));
    EXPECT_TRUE(op->Succeeded());
    EXPECT_EQ(op->currentState(), PatchOperation::State::Done);
    EXPECT_EQ(screen.lines,
              (std::vector<std::string>{"PatchStateChange 初始化补丁包", "PatchStateChange 更新资源版本号",
                                        "PatchStateChange 更新资源清单", "PatchStateChange 创建资源包下载器",
                                        "PatchProcessDone false"}));
    EXPECT_TRUE(log.Has(LogLevel::Info, "初始化补丁包成功,资源版本号:v1"));
    EXPECT_TRUE(log.Has(LogLevel::Info, "资源包已经是最新版本"));
    EXPECT_TRUE(log.Has(LogLevel::Info, "PatchProcessExit"));
    // any_cast by value throws if the blackboard holds another type, so this checks the type as
    // well as the value.
    EXPECT_FALSE(std::any_cast<bool>(op->machine().GetBlackboardValue("NeedUpdate")));
    // The scrambled bundles read back as the original files.
    EXPECT_EQ(Text("hello"), "hello one");
    EXPECT_EQ(Text("numbers"), "id,value\n1,2\n");
    EXPECT_FALSE(fs::exists(CacheBundles()));
}

// A failed initialisation does not end the operation: it reports, waits for the retry event and
// can fail again in the same way.
TEST_F(PatchFlowTest, OfflineModeWithoutBuiltInContentFailsTheInitialisationEachTime) {
    LogCapture log;
    ScreenRecorder screen;
    auto op = Start(PlayMode::OfflinePlayMode);
    ASSERT_TRUE(WaitFor(screen, "InitlizeFail"));
    EXPECT_TRUE(log.HasPrefix(LogLevel::Error, "初始化补丁包失败,错误信息:no built-in content"));
    E::UserInitlize::SendEventMessage();  // the screen's retry runs the step again
    // The second failure has the same text as the first, so the test waits for the number of
    // events.
    ASSERT_TRUE(RunUntil([&] { return screen.Events().size() == 2; }));
    EXPECT_EQ(screen.Events(), (std::vector<std::string>{"InitlizeFail", "InitlizeFail"}));
    EXPECT_FALSE(op->IsDone());
}

// Follows an update from the offer to the cleaned cache, then starts once more to see that the
// result was kept.
TEST_F(PatchFlowTest, AnUpdateDownloadsOnlyTheMissingBundleAfterThePlayerAgrees) {
    LogCapture log;
    BuiltinV1ServerV2();
    // Two leftovers are planted: a bundle that v2 does not name and an unfinished download of the
    // bundle it needs. Neither may survive the update.
    WriteFile(CacheBundles() / "stale_old.bundle", "left from an older version");
    WriteFile(CacheBundles() / (Changed().fileName + ".download"), "half a download");
    ScreenRecorder screen;
    auto op = Start(PlayMode::HostPlayMode);
    // The line carries the version, the number of files and their total size in bytes. One file is
    // expected, since the rest of v2 is already built in.
    const std::string found = "FoundUpdateFiles v2 1 " + std::to_string(Changed().size);
    ASSERT_TRUE(WaitFor(screen, found));
    // Nothing is fetched before the player accepts.
    engine->RunFrames(10);
    // Ten more frames give a download that starts too early the chance to show itself.
    EXPECT_EQ(server->BundleRequests(), 0);
    EXPECT_EQ(screen.Events(), std::vector<std::string>{found});

    E::BeginDownload::SendEventMessage();
    ASSERT_TRUE(RunUntil([&] { return op->IsDone(); }));
    EXPECT_EQ(screen.Events(), (std::vector<std::string>{found, "PatchProcessDone true"}));
    // Counted from the end: the last line is PatchProcessDone, before it comes the cache clearing,
    // and before that the download.
    EXPECT_EQ(screen.lines[screen.lines.size() - 3], "PatchStateChange 下载资源包文件");
    EXPECT_EQ(screen.lines[screen.lines.size() - 2], "PatchStateChange 清理缓存文件");
    EXPECT_EQ(screen.lastProgress.TotalDownloadCount, 1);
    EXPECT_EQ(screen.lastProgress.CurrentDownloadCount, 1);
    EXPECT_EQ(screen.lastProgress.CurrentDownloadSizeBytes, static_cast<int64_t>(Changed().size));
    EXPECT_EQ(server->BundleRequests(), 1);
    EXPECT_TRUE(server->Requests("DefaultPackage.version") >= 1);
    // Kept intact; the stale files are cleared.
    EXPECT_EQ(ContentHash::Sha256OfFile(CacheBundles() / Changed().fileName).value_or(""), Changed().sha256);
    EXPECT_FALSE(fs::exists(CacheBundles() / "stale_old.bundle"));
    EXPECT_FALSE(fs::exists(CacheBundles() / (Changed().fileName + ".download")));
    EXPECT_EQ(Text("hello"), "hello two");
    EXPECT_EQ(Text("numbers"), "id,value\n1,2\n");  // from the built-in bundle

    // The next start knows the downloaded version and has nothing to fetch.
    Packages::Destroy();
    // The first recorder is still alive; without this it would go on listening during the second
    // run.
    EventGroup::RemoveAllListener();
    ScreenRecorder again;
    auto second = Start(PlayMode::HostPlayMode);
    ASSERT_TRUE(RunUntil([&] { return second->IsDone(); }));
    EXPECT_TRUE(log.Has(LogLevel::Info, "初始化补丁包成功,资源版本号:v2"));
    EXPECT_EQ(again.Events(), std::vector<std::string>{"PatchProcessDone false"});
    // The server counts over both runs, so a total still at 1 means the second run fetched no
    // bundle.
    EXPECT_EQ(server->BundleRequests(), 1);
}

TEST_F(PatchFlowTest, AServerThatIsDownFailsTheVersionStepUntilItAnswers) {
    LogCapture log;
    Pack(MakeAssets("v1", "hello one"), true, false, "v1");
    // Nothing listens on this port once the server is gone.
    std::string deadUrl;
    { deadUrl = ContentServer(ServerRoot()).url(); }
    // Set directly, because the server member is empty in this test and Start then leaves the
    // address as it is.
    BootSettings::hostServerIP = deadUrl;
    ScreenRecorder screen;
    auto op = Start(PlayMode::HostPlayMode);
    ASSERT_TRUE(WaitFor(screen, "PackageVersionUpdateFailed"));
    // The request ends in a value after "t=" that the test does not know, so the line is compared
    // up to there.
    EXPECT_TRUE(log.HasPrefix(
        LogLevel::Error, "version request failed: " + deadUrl + "/CDN/PC/1.0/DefaultPackage.version?t="));
    EXPECT_FALSE(op->IsDone());
}

// The lie holds for one request: nothing clears it, yet the retry gets the true version and goes
// on to the offer.
TEST_F(PatchFlowTest, AVersionRequestThatFailsGoesOnFromTheRetryWithItsVersion) {
    BuiltinV1ServerV2();
    server->SetLie("DefaultPackage.version", Lie{503, "busy", false, -1, false, false, 1});
    ScreenRecorder screen;
    Start(PlayMode::HostPlayMode);
    ASSERT_TRUE(WaitFor(screen, "PackageVersionUpdateFailed"));
    E::UpdatePackageVersion::SendEventMessage();
    ASSERT_TRUE(WaitFor(screen, "FoundUpdateFiles v2 1 " + std::to_string(Changed().size)));
}

// One way for the server to answer wrongly, with the signs by which the failure is recognised.
struct LieCase {
    const char* name;
    bool onManifest;  // else on the changed bundle
    Lie lie;
    // The event line to wait for. For a bundle case the test adds a space and the file name, which
    // the table cannot know because it depends on the packed content.
    const char* failure;
    const char* logPrefix;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of LieCase.
// It makes failure output show the case's name instead of raw bytes.
void PrintTo(const LieCase& c, std::ostream* os) {
    *os << c.name;
}

class ServerLies : public PatchFlowTest, public ::testing::WithParamInterface<LieCase> {};

// Each case goes through the same course: the lie makes a step fail, nothing false stays on disk,
// and once the server is honest the screen's retry leads to the finished update.
TEST_P(ServerLies, FailTheStepKeepNothingBrokenAndRecoverOnTheRetry) {
    LogCapture log;
    BuiltinV1ServerV2();
    const LieCase& c = GetParam();
    std::string target =
        c.onManifest ? PackageManifest::FileName("DefaultPackage", "v2") : Changed().fileName;
    server->SetLie(target, c.lie);
    ScreenRecorder screen;
    auto op = Start(PlayMode::HostPlayMode);
    // Bundles are requested after the player agrees, so these cases must pass the offer before
    // their lie can take effect.
    if (!c.onManifest) {
        ASSERT_TRUE(RunUntil([&] { return screen.Events().size() == 1; }));
        E::BeginDownload::SendEventMessage();
    }
    std::string failure = c.failure;
    if (!c.onManifest) failure += " " + Changed().fileName;
    ASSERT_TRUE(WaitFor(screen, failure));
    // The log line may come after the event, so it is awaited too, with a limit of its own.
    EXPECT_TRUE(RunUntil([&] { return log.HasPrefix(LogLevel::Error, c.logPrefix); }, 5)) << c.name;
    if (c.onManifest) {
        // The old manifest stays in use, and nothing of the lie is cached.
        EXPECT_EQ(Packages::GetPackage("DefaultPackage")->GetPackageVersion(), "v1");
        EXPECT_FALSE(fs::exists(tmp.path() / "cache/DefaultPackage" / target));
    } else {
        EXPECT_EQ(server->Requests(target), 4);  // the first try and three more
        EXPECT_FALSE(fs::exists(CacheBundles() / target));
        EXPECT_FALSE(fs::exists(CacheBundles() / (target + ".download")));
    }
    // Even with its tries used up the operation stays open, waiting for the player's retry.
    EXPECT_FALSE(op->IsDone());

    // Must come before the retry event, or the new request would meet the same lie.
    server->ClearLies();
    // The two failures have different retry events: one repeats the manifest step, the other names
    // the file to fetch again.
    if (c.onManifest)
        E::UpdatePatchMainifest::SendEventMessage();
    else
        E::DownloadFile::SendEventMessage(target);
    // The manifest failed before the offer was made, so consent is still needed here; in the
    // bundle cases it was given above.
    if (c.onManifest) {
        ASSERT_TRUE(
            RunUntil([&] { return screen.Saw("FoundUpdateFiles v2 1 " + std::to_string(Changed().size)); }));
        E::BeginDownload::SendEventMessage();
    }
    ASSERT_TRUE(RunUntil([&] { return op->IsDone(); }));
    EXPECT_EQ(Text("hello"), "hello two");
}

// The three manifest bodies differ but expect the same log line, because the missing signature is
// what stops each of them. The bundle cases cover wrong bytes, a body cut short and a 404.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerLies,
    ::testing::Values(
        // Whatever a server makes of a manifest, what the publisher did not sign is refused.
        LieCase{"truncated manifest", true, Lie{200, "{\"package\": \"DefaultPackage\", \"vers", true},
                "PatchManifestVerifyFailed", "the manifest of version v2 is refused: the manifest: it is not signed"},
        LieCase{
            "manifest naming a file outside the cache", true,
            Lie{200,
                R"({"package":"DefaultPackage","version":"v2","bundles":[{"name":"../../evil","size":1,)"
                R"("sha256":"0000000000000000000000000000000000000000000000000000000000000000","crc32":"0",)"
                R"("assets":[]}]})",
                true},
            "PatchManifestVerifyFailed", "the manifest of version v2 is refused: the manifest: it is not signed"},
        LieCase{"manifest of another version", true,
                Lie{200, R"({"package":"DefaultPackage","version":"v9","bundles":[]})", true},
                "PatchManifestVerifyFailed", "the manifest of version v2 is refused: the manifest: it is not signed"},
        LieCase{"bundle with a wrong hash", false, Lie{200, "", false, -1, true}, "WebFileDownloadFailed",
                "file "},
        LieCase{"truncated bundle", false, Lie{200, "", false, 10}, "WebFileDownloadFailed", "file "},
        LieCase{"missing bundle", false, Lie{404, "gone"}, "WebFileDownloadFailed", "file "}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "truncated
        // bundle" becomes "truncated_bundle". The names must also stay distinct after the
        // replacement.
        std::string n = info.param.name;
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// The answer comes with status 200, so it is the check of its text that must fail the step, not
// the HTTP result.
TEST_F(PatchFlowTest, AMalformedVersionAnswerFailsTheVersionStep) {
    LogCapture log;
    BuiltinV1ServerV2();
    server->SetLie("DefaultPackage.version", Lie{200, "<html>../../etc</html>", true});
    ScreenRecorder screen;
    Start(PlayMode::HostPlayMode);
    ASSERT_TRUE(WaitFor(screen, "PackageVersionUpdateFailed"));
    EXPECT_TRUE(log.Has(LogLevel::Error, "the server's version answer is malformed"));
}

// Completes an update, damages the cached bundle, lets a package discover it, and then expects a
// new start to offer the same file again.
TEST_F(PatchFlowTest, ADamagedCachedBundleIsFetchedAgainAndNeverUsed) {
    LogCapture log;
    BuiltinV1ServerV2();
    ScreenRecorder screen;
    auto op = Start(PlayMode::HostPlayMode);
    ASSERT_TRUE(RunUntil([&] { return screen.Events().size() == 1; }));
    E::BeginDownload::SendEventMessage();
    ASSERT_TRUE(RunUntil([&] { return op->IsDone(); }));

    // Same size, other bytes: only the hash tells.
    fs::path cached = CacheBundles() / Changed().fileName;
    auto bytes = Files::ReadFile(cached).value();
    // Flipping all bits of one byte is sure to change it while the length stays the same.
    bytes[bytes.size() / 2] ^= 0xFF;
    std::string error;
    ASSERT_TRUE(Files::WriteAtomically(cached, bytes.data(), bytes.size(), error));

    Packages::Destroy();
    EventGroup::RemoveAllListener();
    Assets::SetProvider(nullptr);
    {
        // Loading from it logs the damage, drops the file and finds no asset (the built-in
        // bundle of that name does not exist).
        ContentPackage pkg("DefaultPackage");
        PackageSetup setup;
        setup.mode = PackageMode::Host;
        setup.server = std::make_shared<RemoteServices>(server->url(), server->url());
        auto init = pkg.InitializeAsync(setup);
        ASSERT_TRUE(RunUntil([&] { return init->IsDone(); }));
        // The version comes from what the first run left in the cache; the built-in content is
        // still v1.
        EXPECT_EQ(pkg.GetPackageVersion(), "v2");
        EXPECT_FALSE(pkg.ReadAsset(AssetKind::Text, "hello").has_value());
        EXPECT_TRUE(log.HasPrefix(LogLevel::Error, "Package DefaultPackage: bundle " + Changed().fileName +
                                                       " is damaged (hash does not match the manifest)"));
        // Removing the file is what lets the next start count it as missing; a file left in place
        // could pass by its name and size.
        EXPECT_FALSE(fs::exists(cached));
    }
    // A new recorder is needed because the listeners of the first were removed above.
    ScreenRecorder again;
    auto second = Start(PlayMode::HostPlayMode);
    ASSERT_TRUE(RunUntil([&] { return again.Events().size() == 1; }));
    EXPECT_EQ(again.Events()[0], "FoundUpdateFiles v2 1 " + std::to_string(Changed().size));
    E::BeginDownload::SendEventMessage();
    ASSERT_TRUE(RunUntil([&] { return second->IsDone(); }));
    EXPECT_EQ(Text("hello"), "hello two");
}

// The base address ends in a slash here, and the result must not contain a double one.
TEST_F(PatchFlowTest, TheServerAddressIsTheBasePlatformFolderAndVersion) {
    BootSettings::hostServerIP = "http://cdn.example:8080/";
    BootSettings::appVersion = "2.3.1";
    EXPECT_EQ(FsmInitlizePackage::GetHostServerURL(), "http://cdn.example:8080/CDN/PC/2.3.1");
    RemoteServices remote("http://a/CDN/PC/1", "http://b/CDN/PC/1");
    // The name is appended as it is: the space is not encoded at this point.
    EXPECT_EQ(remote.GetRemoteMainURL("x y.bundle"), "http://a/CDN/PC/1/x y.bundle");
    EXPECT_EQ(remote.GetRemoteFallbackURL("f"), "http://b/CDN/PC/1/f");
}

}  // namespace
