// The package manager's pieces: scrambled bundles read back, the built-in file query, what a
// bundle or manifest may name, the packer's output, and downloads that time out or cannot be kept.
#include <memory>

#include "BootTestSupport.h"
#include "boot/BundleServices.h"
#include "boot/BundleStream.h"
#include "engine/package/AssetBundle.h"
#include "engine/package/ContentHash.h"
#include "engine/package/PackageDownloader.h"
#include "engine/package/PackageFiles.h"
#include "support/LogCapture.h"

using namespace boottest;

namespace {

// Checks the package code piece by piece, from single bundle files up to a full pack and a real
// download. Bytes are built or packed into the test's temporary folder, read back through the
// class under test and compared with the source. Several tests then damage, remove or block one
// thing and expect a refusal or an error instead of data. Initialisation and downloads run
// asynchronously, so their tests wait with RunUntil before they look at the result. The built-in
// query keeps static state, which its test sets and resets itself.
class PackageTest : public BootTest {};

TEST_F(PackageTest, AScrambledFileReadsBackInChunksOfAnySize) {
    std::vector<uint8_t> plain(10000);
    // The product alone repeats every 256 bytes; adding i / 256 makes neighbouring blocks differ,
    // so a chunk read from a wrong offset shows up.
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7 + i / 256);
    std::vector<uint8_t> stored = plain;
    ScrambleBytes(stored, BundleStream::KEY);
    ASSERT_NE(stored, plain);
    std::string error;
    fs::path file = tmp.path() / "b.bundle";
    ASSERT_TRUE(Files::WriteAtomically(file, stored.data(), stored.size(), error));
    // The sizes run from single bytes to more than the whole file. 7 does not divide the 10000
    // bytes evenly, and 20000 is cut to the buffer's 10016.
    for (std::size_t chunk : {1u, 7u, 1024u, 4096u, 5000u, 20000u}) {
        BundleStream s(file, FileMode::Open, FileAccess::Read, FileShare::Read);
        // The 16 spare bytes leave room after the last real byte, so the final Read returns 0
        // because the file has ended and not because nothing was asked for. They would also reveal
        // a stream that returns too much.
        std::vector<uint8_t> back(plain.size() + 16);
        std::size_t total = 0;
        while (std::size_t n = s.Read(back.data(), total, std::min(chunk, back.size() - total))) total += n;
        back.resize(total);
        EXPECT_EQ(back, plain) << "chunk " << chunk;
        // Reaching the end of the file must not count as a failure.
        EXPECT_FALSE(s.Failed());
    }
    BundleStream missing(tmp.path() / "none.bundle", FileMode::Open, FileAccess::Read, FileShare::Read);
    EXPECT_FALSE(missing.IsOpen());
    uint8_t b[4];
    EXPECT_EQ(missing.Read(b, 0, 4), 0u);
}

// A file is matched by package and name; its checksum counts when CompareFileCRC is set. The
// second and third cases differ in that flag alone, and the answer turns from true to false.
TEST_F(PackageTest, TheBuiltInQueryAnswersByNameAndByChecksumWhenAsked) {
    WriteFile(
        tmp.path() / "builtin/resources/text/BuildinFileManifest.json",
        R"({"BuildinFiles":[{"PackageName":"DefaultPackage","FileName":"a.bundle","FileCRC32":"1234abcd"}]})");
    GameQueryServices query;
    struct Case {
        const char* package;
        const char* file;
        const char* crc;
        bool compare;
        bool expected;
    } cases[] = {
        {"DefaultPackage", "a.bundle", "1234abcd", false, true},
        {"DefaultPackage", "a.bundle", "ffffffff", false, true},
        {"DefaultPackage", "a.bundle", "ffffffff", true, false},
        {"DefaultPackage", "a.bundle", "1234abcd", true, true},
        {"DefaultPackage", "b.bundle", "1234abcd", false, false},
        {"OtherPackage", "a.bundle", "1234abcd", false, false},
    };
    for (auto& c : cases) {
        GameQueryServices::CompareFileCRC = c.compare;
        EXPECT_EQ(query.Query(c.package, c.file, c.crc), c.expected)
            << c.package << " " << c.file << " " << c.crc;
    }
    // The flag is static, so it is put back for whatever runs next, including the queries below.
    GameQueryServices::CompareFileCRC = false;

    // The lookup is built once: a list missing at the first query stays missing.
    StreamingAssetsHelper::Reset();
    // The list is removed after the reset, so the next query builds its lookup from nothing.
    fs::remove_all(tmp.path() / "builtin/resources");
    EXPECT_FALSE(query.Query("DefaultPackage", "a.bundle", "1234abcd"));
    WriteFile(tmp.path() / "builtin/resources/text/BuildinFileManifest.json",
              R"({"BuildinFiles":[{"PackageName":"DefaultPackage","FileName":"a.bundle","FileCRC32":"1"}]})");
    // The file is now listed and checksums are not compared, so a lookup built anew would answer
    // true. A false answer proves the empty one is still in use.
    EXPECT_FALSE(query.Query("DefaultPackage", "a.bundle", "1"));
}

// Names are checked on the way in: Build packs a bad entry without complaint, and Parse must
// refuse the result.
TEST_F(PackageTest, BundleEntriesAndManifestNamesNeverLeaveTheirFolder) {
    for (const char* bad :
         {"../x.txt", "/etc/passwd", "text/../../x", "text//x", "text/./x", "text\\x", ""}) {
        std::string error;
        auto bytes = AssetBundle::Build({{bad, {1, 2, 3}}});
        EXPECT_EQ(AssetBundle::Parse(bytes, error), nullptr) << bad;
    }
    std::string error;
    auto good = AssetBundle::Parse(AssetBundle::Build({{"text/a.txt", {'h', 'i'}}}), error);
    ASSERT_NE(good, nullptr) << error;
    // The asset is asked for by kind and bare name: "text/a.txt" is found as Text "a".
    EXPECT_EQ(good->Read(AssetKind::Text, "a").value(), (std::vector<uint8_t>{'h', 'i'}));
    auto cut = AssetBundle::Build({{"text/a.txt", {'h', 'i'}}});
    // One byte less is enough for the bundle to be refused as a whole.
    cut.pop_back();
    EXPECT_EQ(AssetBundle::Parse(cut, error), nullptr);
    EXPECT_EQ(error, "bundle cut short");

    for (const char* name : {"..", ".hidden", "a/b", "a\\b", "x y"})
        EXPECT_FALSE(PackageFiles::IsSafeFileName(name)) << name;
    // 64 hex digits have the form of a SHA-256, so the hash passes and each refusal below comes
    // from the field that was changed.
    const std::string hash(64, 'a');
    auto manifest = [&](const std::string& bundle) {
        return R"({"package":"P","version":"1","bundles":[)" + bundle + "]}";
    };
    // The accepted record comes first as the baseline. The next three each spoil one field: an
    // asset path that climbs out, a negative size, and a hash that is not hex.
    EXPECT_TRUE(PackageManifest::Parse(manifest(R"({"name":"a.bundle","size":3,"sha256":")" + hash +
                                                R"(","crc32":"0","assets":["text/a.txt"]})"),
                                       error));
    EXPECT_FALSE(PackageManifest::Parse(manifest(R"({"name":"a.bundle","size":3,"sha256":")" + hash +
                                                 R"(","crc32":"0","assets":["../a.txt"]})"),
                                        error));
    EXPECT_FALSE(PackageManifest::Parse(
        manifest(R"({"name":"a.bundle","size":-3,"sha256":")" + hash + R"(","crc32":"0","assets":[]})"),
        error));
    EXPECT_FALSE(PackageManifest::Parse(
        manifest(R"({"name":"a.bundle","size":3,"sha256":"nothex","crc32":"0","assets":[]})"), error));
}

// Packs a small asset tree, checks the files written to both outputs, then reads the assets
// through a ContentPackage and compares them with the originals.
TEST_F(PackageTest, ThePackersOutputReadsBackAsTheOriginalAssets) {
    fs::path assets = MakeAssets("content", "hello packed");
    WriteFile(assets / "scenes/Boot.json", R"({"objects": []})");
    PackOptions o;
    o.assets = assets;
    // The packer must use the same key as the reading stream, or the bundles would not read back.
    o.key = BundleStream::KEY;
    o.builtinOut = tmp.path() / "builtin";
    o.cdnOut = tmp.path() / "www";
    o.appVersion = "1.0";
    o.resources = {"scenes/Boot.json"};
    PackResult first = PackContent(o);
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(first.manifest.bundles.size(), 3u);  // scenes, tables, text
    // Same content, same version and no file rewritten.
    PackResult again = PackContent(o);
    EXPECT_EQ(again.manifest.version, first.manifest.version);
    EXPECT_EQ(again.bundlesWritten, 0);
    // Size and both hashes in the manifest describe the bundle file as stored on disk, so they can
    // be checked without unpacking it.
    for (auto& b : first.manifest.bundles) {
        EXPECT_TRUE(fs::exists(tmp.path() / "www/CDN/PC/1.0" / b.fileName));
        auto stored =
            Files::ReadFile(tmp.path() / "builtin/packages/DefaultPackage" / b.fileName).value();
        EXPECT_EQ(stored.size(), b.size);
        EXPECT_EQ(ContentHash::Sha256(stored.data(), stored.size()), b.sha256);
        EXPECT_EQ(ContentHash::Crc32(stored.data(), stored.size()), b.crc32);
    }
    EXPECT_TRUE(fs::exists(tmp.path() / "builtin/resources/scenes/Boot.json"));
    EXPECT_TRUE(StreamingAssetsHelper::FileExists("DefaultPackage", first.manifest.bundles[0].fileName, ""));

    ContentPackage pkg("DefaultPackage");
    PackageSetup setup;
    setup.decryption = std::make_shared<FileStreamDecryption>();
    auto init = pkg.InitializeAsync(setup);
    ASSERT_TRUE(RunUntil([&] { return init->IsDone(); }));
    ASSERT_TRUE(init->Succeeded()) << init->Error();
    EXPECT_EQ(pkg.GetPackageVersion(), first.manifest.version);
    // A kind is not the same as a folder: "numbers" is read as Text though it comes from
    // tables/numbers.csv.
    for (auto [kind, name, file] : {std::tuple{AssetKind::Text, "hello", "text/hello.txt"},
                                    std::tuple{AssetKind::Text, "numbers", "tables/numbers.csv"},
                                    std::tuple{AssetKind::Scene, "Boot", "scenes/Boot.json"}}) {
        EXPECT_EQ(pkg.ReadAsset(kind, name), Files::ReadFile(assets / file)) << name;
    }
    EXPECT_FALSE(pkg.HasAsset(AssetKind::Text, "README"));

    // A damaged built-in bundle gives no asset and a clear line, never a crash.
    LogCapture log;
    // A second package object over the same folder, opened after the text bundle is overwritten.
    // The damage stays within that bundle: "hello" is lost while "numbers", from the tables
    // bundle, still reads.
    ContentPackage damaged("DefaultPackage");
    for (auto& b : first.manifest.bundles)
        if (b.fileName.find("_text_") != std::string::npos)
            WriteFile(tmp.path() / "builtin/packages/DefaultPackage" / b.fileName, "not a bundle");
    auto init2 = damaged.InitializeAsync(setup);
    ASSERT_TRUE(RunUntil([&] { return init2->IsDone(); }));
    EXPECT_FALSE(damaged.ReadAsset(AssetKind::Text, "hello").has_value());
    EXPECT_TRUE(damaged.ReadAsset(AssetKind::Text, "numbers").has_value());
    EXPECT_TRUE(log.HasPrefix(LogLevel::Error, "Package DefaultPackage: bundle defaultpackage_text_"));
}

// Follows one downloader through a stall and a second start, then another whose folder cannot be
// created.
TEST_F(PackageTest, ADownloadThatStallsTimesOutAndOneThatCannotBeWrittenFails) {
    Pack(MakeAssets("v2", "hello two"), false, true, "v2");
    ContentServer server(ServerRoot());
    auto manifest = PackageManifest::Parse(
        Files::ReadText(ServerRoot() / "CDN/PC/1.0/DefaultPackage_v2.json").value(),
        *std::make_unique<std::string>());
    ASSERT_TRUE(manifest);
    auto remote =
        std::make_shared<RemoteServices>(server.url() + "/CDN/PC/1.0", server.url() + "/CDN/PC/1.0");

    // Just the first bundle stalls; the other bundles are served normally.
    server.SetLie(manifest->bundles[0].fileName, Lie{200, "", false, -1, false, true});
    std::vector<std::string> errors;
    auto stalled = std::make_shared<PackageDownloader>(manifest->bundles, CacheBundles(), remote, 10, 0, 1);
    stalled->SetErrorCallback(
        [&](const std::string& f, const std::string& e) { errors.push_back(f + ": " + e); });
    stalled->BeginDownload();
    ASSERT_TRUE(RunUntil([&] { return stalled->IsDone(); }));
    EXPECT_EQ(stalled->Status(), OperationStatus::Failed);
    // One error for the one stalled file: the others must not report any.
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 matches at the very start, so this checks that the message begins with
    // the file name.
    EXPECT_EQ(errors[0].rfind(manifest->bundles[0].fileName + ": ", 0), 0u) << errors[0];
    EXPECT_FALSE(fs::exists(CacheBundles() / manifest->bundles[0].fileName));

    // Started again once the server answers, it fetches what is still missing.
    server.ClearLies();
    // The same object is started again, so a failed run must leave it fit for another.
    stalled->BeginDownload();
    ASSERT_TRUE(RunUntil([&] { return stalled->IsDone(); }));
    EXPECT_TRUE(stalled->Succeeded()) << stalled->Error();
    EXPECT_EQ(stalled->CurrentDownloadCount(), stalled->TotalDownloadCount());

    // A cache folder that cannot be made (a file is in the way) fails with the reason.
    WriteFile(tmp.path() / "blocked", "a file, not a folder");
    // "blocked" is a plain file, so no folder can be created beneath it.
    auto blocked = std::make_shared<PackageDownloader>(manifest->bundles, tmp.path() / "blocked/bundles",
                                                       remote, 2, 1, 5);
    std::string blockedError;
    blocked->SetErrorCallback([&](const std::string&, const std::string& e) { blockedError = e; });
    blocked->BeginDownload();
    ASSERT_TRUE(RunUntil([&] { return blocked->IsDone(); }));
    EXPECT_EQ(blocked->Status(), OperationStatus::Failed);
    EXPECT_NE(blockedError.find("cannot write"), std::string::npos) << blockedError;
}

}  // namespace
