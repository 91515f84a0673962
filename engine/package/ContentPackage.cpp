/*
 * Keeps a named set of content bundles in use, read from the application's built-in folder or from
 * a cache filled by a content server, and moves it to newer signed versions. InitializeAsync picks
 * the manifest to start with, UpdatePackageManifestAsync activates a newer one as pending,
 * CreateResourceDownloader lists the files it lacks, and CommitUpdate remembers it or goes back
 * through RejectUpdate. A read runs from asset name through index_ to a bundle number, and Bundle
 * opens and hashes the file on first use. The asynchronous methods share active_, pending_,
 * pendingRelease_ and previous_, which have to change together.
 */
#include "engine/package/ContentPackage.h"

#include <chrono>
#include <functional>
#include <set>
#include <sstream>
#include <system_error>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/package/ContentHash.h"
#include "engine/package/HttpClient.h"
#include "engine/package/Packages.h"
#include "engine/package/Signature.h"

namespace fs = std::filesystem;

namespace {

// Upper bounds handed to the requests as maxBytes, so that a wrong or endless answer cannot fill
// memory. The manifest gets the most room: 32u << 20 is 33,554,432 bytes.
constexpr uint64_t kMaxVersionBytes = 4096;
constexpr uint64_t kMaxSignatureBytes = 1024;
constexpr uint64_t kMaxManifestBytes = 32u << 20;

// Text of nothing but blanks gives an empty string, which VerifySignature relies on to recognise a
// missing signature. For " ab\r\n" b is 1 and e is 2, so substr(1, 2) gives "ab".
std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// An operation whose work is a function run on each update until it reports the end.
class StepOperation : public PackageOperation {
  public:
    // A step that returns without calling Done is run again on the next update, so anything it
    // must remember between runs belongs in its captures or in the package.
    std::function<void(StepOperation&)> step;
    // The error, its kind and the write error code count for failures alone; with ok true they are
    // dropped.
    void Done(bool ok, std::string error = {}, FailureKind kind = FailureKind::Network, int writeError = 0) {
        if (ok)
            Succeed();
        else
            Fail(std::move(error), kind, writeError);
    }

  protected:
    void OnUpdate() override {
        if (step) step(*this);
    }
};

// Fetches a small text from the main address, then from the fallback one.
class TextFetch {
  public:
    // The timeout applies to one address, so with two addresses a fetch can take about twice as
    // long before it gives up.
    TextFetch(std::vector<std::string> urls, int timeout, uint64_t maxBytes, const UpdateSettings& settings)
        : urls_(std::move(urls)), timeout_(timeout), maxBytes_(maxBytes), settings_(settings) {}
    // False while running; then ok tells whether body holds the answer, else error why not.
    bool Poll(bool& ok, std::string& body, std::string& error) {
        // No transfer is running: either this is the first call or the address before has just
        // failed. next_ then names the address to try, and once the list is used up the last error
        // becomes the result.
        if (!transfer_) {
            if (next_ >= urls_.size()) {
                ok = false;
                error = lastError_.empty() ? "no content server" : lastError_;
                return true;
            }
            HttpRequest r;
            r.url = urls_[next_++];
            r.maxBytes = maxBytes_;
            r.totalTimeoutSeconds = timeout_;
            // Both waits are cut to the total timeout: with a timeout of 5 and a connect setting
            // of 10 the connection gets 5 seconds.
            r.connectTimeoutSeconds = std::min(timeout_, settings_.connectTimeoutSeconds);
            r.lowSpeedBytesPerSecond = settings_.lowSpeedBytesPerSecond;
            r.lowSpeedSeconds = std::min(timeout_, settings_.lowSpeedSeconds);
            transfer_ = HttpClient::Instance().Get(std::move(r));
        }
        if (!transfer_->done) return false;
        if (transfer_->ok) {
            ok = true;
            // The body is moved out, so a second Poll after success would not return it again.
            // Callers drop the fetch as soon as Poll gives true.
            body = std::move(transfer_->body);
            return true;
        }
        lastError_ = transfer_->request.url + ": " + transfer_->error;
        // Overwritten by each failure, so a 404 from the main address followed by another error
        // from the fallback counts as a failed request, not as a missing file.
        notFound_ = transfer_->httpStatus == 404;
        transfer_.reset();
        // Starts the next address within the same call instead of losing an update. The recursion
        // ends because next_ grows with each start and the list is finite.
        return Poll(ok, body, error);
    }
    // The last address answered that there is no such file.
    bool notFound() const { return notFound_; }
    // A fetch dropped halfway, for instance with its operation, must not leave its transfer
    // running for nobody.
    ~TextFetch() {
        if (transfer_) HttpClient::Instance().Abort(transfer_);
    }

  private:
    std::vector<std::string> urls_;
    int timeout_;
    uint64_t maxBytes_;
    UpdateSettings settings_;
    std::size_t next_ = 0;
    std::shared_ptr<HttpTransfer> transfer_;
    std::string lastError_;
    bool notFound_ = false;
};

// The counterpart of StepOperation for version requests, which end with a version string instead
// of a plain success.
class VersionFetch : public VersionRequest {
  public:
    std::function<void(VersionFetch&)> step;
    void Done(std::string version) {
        version_ = std::move(version);
        Succeed();
    }
    void Failed(std::string error) { Fail(std::move(error)); }
    // Held by the operation so that it survives from one update to the next; the step creates it
    // on its first run and drops it when the answer is in.
    std::unique_ptr<TextFetch> fetch;

  protected:
    void OnUpdate() override {
        if (step) step(*this);
    }
};

// The main address comes first because TextFetch tries them in order. Equal addresses are merged,
// so that a failing server is not asked the same thing twice.
std::vector<std::string> Addresses(IContentServer& server, const std::string& file,
                                   const std::string& query) {
    std::string main = server.GetRemoteMainURL(file) + query;
    std::string fallback = server.GetRemoteFallbackURL(file) + query;
    if (fallback == main) return {main};
    return {main, fallback};
}

// Milliseconds since the clock's epoch as a query string. The address differs from request to
// request, so a cache keyed by the full address does not answer with an old version file.
std::string TimeStamp() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    return "?t=" + std::to_string(ms);
}

}  // namespace

ContentPackage::ContentPackage(std::string name) : name_(std::move(name)) {}
ContentPackage::~ContentPackage() = default;

fs::path ContentPackage::BuiltinFolder() const {
    return Packages::BuiltinRoot() / "packages" / name_;
}
fs::path ContentPackage::CacheFolder() const {
    return Packages::CacheRoot() / name_;
}
fs::path ContentPackage::RefusedFile() const {
    return CacheFolder() / (name_ + ".refused");
}

// While an update is pending this is already the new version, not yet the remembered one; it is
// empty when no manifest is active.
std::string ContentPackage::GetPackageVersion() const {
    return active_ ? active_->version : std::string();
}

// An empty version accepts whatever version the file states; the package name has to match in
// either case. The file's path is put before the parser's error so that the log tells which file
// is bad.
std::optional<PackageManifest> ContentPackage::ReadManifestFile(const fs::path& file,
                                                                const std::string& version,
                                                                std::string& error) const {
    auto text = Files::ReadText(file);
    if (!text) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    auto m = PackageManifest::Parse(*text, error);
    if (!m) {
        error = file.string() + ": " + error;
        return std::nullopt;
    }
    if (m->packageName != name_ || (!version.empty() && m->version != version)) {
        error = file.string() + ": manifest of another package or version";
        return std::nullopt;
    }
    return m;
}

// Goes in two steps: the built-in version file names the version, and that name leads to the
// manifest file, which must state the same version.
std::optional<PackageManifest> ContentPackage::ReadBuiltin(std::string& error) const {
    auto text = Files::ReadText(BuiltinFolder() / PackageManifest::VersionFileName(name_));
    if (!text) {
        error = "no built-in content in " + BuiltinFolder().string();
        return std::nullopt;
    }
    auto release = PackageRelease::Parse(*text, error);
    if (!release) {
        error = "the built-in version file is damaged: " + error;
        return std::nullopt;
    }
    return ReadManifestFile(BuiltinFolder() / PackageManifest::FileName(name_, release->version), release->version,
                            error);
}

// Takes nullopt for "no content", which leaves the index empty. It does not touch pending_ or
// previous_ and does not reload the settings; the callers do that where it is needed.
void ContentPackage::Activate(std::optional<PackageManifest> manifest) {
    // Opened bundles are stored by their position in the manifest, and the same number can mean
    // another file in the next one. Pointers got from Bundle must therefore not be kept across
    // this call.
    bundles_.clear();
    index_.clear();
    active_ = std::move(manifest);
    if (active_) {
        for (std::size_t i = 0; i < active_->bundles.size(); ++i) {
            for (auto& path : active_->bundles[i].assets) {
                AssetKind kind;
                std::string asset;
                // Paths that do not classify as an asset are left out of the index, so HasAsset
                // and ReadAsset do not know them.
                if (Assets::ClassifyPath(path, kind, asset)) index_.emplace(std::make_pair(kind, asset), i);
            }
        }
    }
    // What was loaded from the old manifest and differs in the new one is loaded again.
    if (Packages::DefaultPackage() == this) Assets::RefreshChanged();
}

// Must follow Activate, since the settings are looked for in the active content first. The file in
// the built-in resources is the second choice, and the defaults apply when neither can be read.
void ContentPackage::LoadSettings() {
    std::optional<std::string> text;
    if (HasAsset(AssetKind::Text, UpdateSettings::kAssetName)) {
        if (auto bytes = ReadAsset(AssetKind::Text, UpdateSettings::kAssetName))
            text = std::string(bytes->begin(), bytes->end());
    }
    if (!text)
        text = Files::ReadText(Packages::BuiltinRoot() / "resources" / "text" /
                               (std::string(UpdateSettings::kAssetName) + ".json"));
    std::vector<std::string> errors;
    settings_ = text ? UpdateSettings::Parse(*text, errors) : UpdateSettings{};
    for (auto& e : errors) Log::Warning("Package {0}: {1}", name_, e);
    // The setting is in seconds and the runner takes milliseconds: 2 becomes 2000.
    OperationRunner::SetNetworkWait(
        std::chrono::milliseconds(static_cast<int64_t>(settings_.headlessNetworkWaitSeconds * 1000)));
}

// Size comes before hash because it costs little, while the hash reads the whole file. A file that
// vanishes or fails in between counts as not intact and is downloaded again.
bool ContentPackage::IsCachedIntact(const BundleRecord& r) const {
    fs::path p = CacheBundleFolder() / r.fileName;
    std::error_code ec;
    if (!fs::is_regular_file(p, ec) || fs::file_size(p, ec) != r.size || ec) return false;
    auto hash = ContentHash::Sha256OfFile(p);
    return hash && *hash == r.sha256;
}

// One matching key is enough, so several publisher keys can be valid at the same time. The data
// must be the exact bytes received, which is why a Release keeps the text of the version file
// beside its parsed form.
bool ContentPackage::VerifySignature(const std::string& data, const std::string& signature,
                                     std::string& error) const {
    if (settings_.publisherKeys.empty()) {
        error = "no publisher key is set, so nothing can be taken from the server";
        return false;
    }
    // Reached with an empty text when the server has no signature file, so the message says "not
    // signed" rather than blaming a key.
    if (Trim(signature).empty()) {
        error = "it is not signed";
        return false;
    }
    // The signature is trimmed because a text file often ends in a line break; the data is passed
    // on unchanged. When no key matches, the message carries the error of the last key tried.
    for (auto& key : settings_.publisherKeys)
        if (Signature::Verify(key, data, Trim(signature), error)) return true;
    error = "it is not signed by the publisher (" + error + ")";
    return false;
}

// Ties the manifest to the signed version file by name, version and sequence, then holds its sizes
// against the settings. It runs before the manifest is activated, so a bad one never reaches the
// downloader.
bool ContentPackage::Validate(const PackageManifest& m, const Release& release, std::string& error) const {
    if (m.packageName != name_ || m.version != release.release.version) {
        error = "the manifest is of another package or version than the signed version file";
        return false;
    }
    if (m.sequence != release.release.sequence) {
        error = "the manifest's sequence number " + std::to_string(m.sequence) + " is not the version file's " +
                std::to_string(release.release.sequence);
        return false;
    }
    uint64_t total = 0;
    for (auto& b : m.bundles) {
        // An empty file is refused like one that is too large. Bounding each size first also keeps
        // a huge number from wrapping the sum below.
        if (b.size == 0 || b.size > settings_.maxFileBytes) {
            error = "the manifest gives " + b.fileName + " a size of " + std::to_string(b.size) +
                    " bytes (at most " + std::to_string(settings_.maxFileBytes) + ")";
            return false;
        }
        total += b.size;
        // Checked after each addition rather than at the end: with a limit of 100, sizes 60 and 50
        // fail at the second file, when the total reaches 110.
        if (total > settings_.maxPackageBytes) {
            error = "the manifest's files add up to more than " + std::to_string(settings_.maxPackageBytes) + " bytes";
            return false;
        }
    }
    return true;
}

// The file holds pairs of version and sequence divided by white space, such as "1.4.0 12". Both
// must match, so the same version published again under another sequence gets a new chance.
// Without the file nothing counts as refused.
bool ContentPackage::IsRefused(const std::string& version, uint64_t sequence) const {
    auto text = Files::ReadText(RefusedFile());
    if (!text) return false;
    std::istringstream in(*text);
    std::string v;
    uint64_t s = 0;
    while (in >> v >> s)
        if (v == version && s == sequence) return true;
    return false;
}

// The work is done in a single step, as it needs no network. The step holds a bare pointer to this
// package, so the package has to outlive the operation.
std::shared_ptr<PackageOperation> ContentPackage::InitializeAsync(PackageSetup setup) {
    auto op = std::make_shared<StepOperation>();
    op->step = [this, setup = std::move(setup)](StepOperation& self) {
        setup_ = setup;
        // State of an earlier initialisation is dropped first, so that after a failure the other
        // methods see an uninitialised package and no half-finished update.
        initialized_ = false;
        pending_ = false;
        pendingRelease_.reset();
        previous_.reset();
        serverRelease_.reset();
        std::string error;
        if (setup_.mode == PackageMode::Offline) {
            auto m = ReadBuiltin(error);
            if (!m) return self.Done(false, error);
            Activate(std::move(m));
            LoadSettings();
            initialized_ = true;
            return self.Done(true);
        }
        if (!setup_.server) return self.Done(false, "host mode needs a content server");
        // Missing built-in content is no failure in host mode: its error is kept and logged
        // further down if there is no download to use either.
        std::string builtinError;
        std::optional<PackageManifest> builtin = ReadBuiltin(builtinError);
        // The remembered download, if every file it needs is still at hand and it is newer than
        // what the application brings.
        std::optional<PackageManifest> remembered;
        fs::path versionFile = CacheFolder() / PackageManifest::VersionFileName(name_);
        if (auto text = Files::ReadText(versionFile)) {
            std::string cacheError;
            auto release = PackageRelease::Parse(*text, cacheError);
            if (release && builtin && release->version == builtin->version) {
                // The built-in content is that version.
            } else if (release) {
                remembered = ReadManifestFile(CacheFolder() / PackageManifest::FileName(name_, release->version),
                                              release->version, cacheError);
                // A version name can be published more than once. If the sequences differ, the
                // manifest and the version file do not belong together and the pair is dropped.
                if (remembered && remembered->sequence != release->sequence) {
                    cacheError = "the cached manifest of " + release->version + " is of another publication";
                    remembered.reset();
                }
                // The condition tests remembered before its size, because the body resets it at
                // the first missing file, which also ends the loop.
                for (std::size_t i = 0; remembered && i < remembered->bundles.size(); ++i) {
                    const BundleRecord& b = remembered->bundles[i];
                    std::error_code ec;
                    fs::path cached = CacheBundleFolder() / b.fileName;
                    // Sizes are enough here and keep the start short; the hash is checked when
                    // Bundle opens the file. A bundle shipped with the application need not be in
                    // the cache.
                    bool have = (fs::is_regular_file(cached, ec) && fs::file_size(cached, ec) == b.size) ||
                                fs::is_regular_file(BuiltinFolder() / b.fileName, ec);
                    if (!have) {
                        cacheError = "cached version " + release->version + " lacks " + b.fileName;
                        remembered.reset();
                    }
                }
            } else {
                cacheError = "the remembered version is damaged";
            }
            // On equal sequences the built-in content wins. With built-in 7, a download of 7 or 6
            // is set aside and one of 8 is used.
            if (remembered && builtin && remembered->sequence <= builtin->sequence) {
                Log::Info("Package {0}: the built-in version {1} is newer than the downloaded {2}", name_,
                          builtin->version, remembered->version);
                remembered.reset();
            } else if (!remembered && !cacheError.empty()) {
                // Said once: the next start does not find it again.
                Log::Warning("Package {0}: {1}; the built-in content is used", name_, cacheError);
                std::error_code ec;
                fs::remove(versionFile, ec);
                fs::remove(PackageRelease::SignatureFileName(versionFile.string()), ec);
            }
        }
        if (remembered) {
            Activate(std::move(remembered));
        } else if (builtin) {
            Activate(std::move(builtin));
        } else {
            Log::Warning("Package {0}: {1}; everything comes from the content server", name_, builtinError);
            Activate(std::nullopt);
        }
        LoadSettings();
        initialized_ = true;
        self.Done(true);
    };
    OperationRunner::Start(op);
    return op;
}

// Offline it answers from the built-in version file, otherwise from the server. The result is what
// the server claims; its signature is checked later, in UpdatePackageManifestAsync.
std::shared_ptr<VersionRequest> ContentPackage::RequestPackageVersionAsync(bool appendTimeTicks,
                                                                           int timeoutSeconds) {
    auto op = std::make_shared<VersionFetch>();
    op->step = [this, appendTimeTicks, timeoutSeconds](VersionFetch& self) {
        if (!initialized_) return self.Failed("package " + name_ + " is not initialised");
        std::string error;
        if (setup_.mode == PackageMode::Offline) {
            auto v = Files::ReadText(BuiltinFolder() / PackageManifest::VersionFileName(name_));
            auto release = v ? PackageRelease::Parse(*v, error) : std::nullopt;
            if (!release) return self.Failed("no built-in version");
            return self.Done(release->version);
        }
        // Runs once; later updates find the fetch and just poll it.
        if (!self.fetch) {
            self.fetch = std::make_unique<TextFetch>(
                Addresses(*setup_.server, PackageManifest::VersionFileName(name_), appendTimeTicks ? TimeStamp() : ""),
                timeoutSeconds, kMaxVersionBytes, settings_);
        }
        bool ok = false;
        std::string body;
        if (!self.fetch->Poll(ok, body, error)) return;
        self.fetch.reset();
        if (!ok) return self.Failed("version request failed: " + error);
        auto release = PackageRelease::Parse(body, error);
        if (!release) return self.Failed("the server's version answer is malformed");
        // Kept with an empty signature so that the update to this version can skip fetching the
        // version file again. The raw text goes along because the signature covers it.
        serverRelease_ = Release{body, {}, *release};
        self.Done(release->version);
    };
    OperationRunner::Start(op);
    return op;
}

// A state machine over several updates: phase says where to go on after a wait, and finished
// phases fall through to the next without losing an update. Success leaves the version pending
// until CommitUpdate or RejectUpdate settles it.
std::shared_ptr<PackageOperation> ContentPackage::UpdatePackageManifestAsync(const std::string& version,
                                                                             bool autoSaveVersion,
                                                                             int timeoutSeconds) {
    // The steps of one update, each waiting for its fetch: the version file's signature, then the
    // manifest and its signature (unless the cache holds them, checked the same way).
    struct State {
        int phase = 0;
        std::unique_ptr<TextFetch> fetch;
        Release release;
        std::string manifestText, manifestSignature;
    };
    (void)autoSaveVersion;  // a version is remembered once its content is checked (CommitUpdate)
    auto op = std::make_shared<StepOperation>();
    auto state = std::make_shared<State>();
    op->step = [this, version, timeoutSeconds, state](StepOperation& self) {
        // Ends with the Verify kind, so that callers can tell refused content from a network or
        // write failure.
        auto verifyFail = [&](const std::string& what) {
            self.Done(false, "the manifest of version " + version + " is refused: " + what, FailureKind::Verify);
        };
        // False while the fetch runs; then got holds the answer or why there is none.
        struct Got {
            bool ok = false, notFound = false;
            std::string body, error;
        };
        // The file and size limit matter on the call that starts the fetch; later calls poll the
        // running one. The fetch is reset when it ends, or the next phase would get the wrong
        // answer.
        auto fetch = [&](const std::string& file, uint64_t maxBytes, Got& got) -> bool {
            if (!state->fetch)
                state->fetch = std::make_unique<TextFetch>(Addresses(*setup_.server, file, ""), timeoutSeconds,
                                                           maxBytes, settings_);
            if (!state->fetch->Poll(got.ok, got.body, got.error)) return false;
            got.notFound = state->fetch->notFound();
            state->fetch.reset();
            return true;
        };
        if (!initialized_) return self.Done(false, "package " + name_ + " is not initialised");
        if (!PackageManifest::IsValidVersion(version)) return self.Done(false, "bad version '" + version + "'");
        // Nothing to take: the version in use (built in, or downloaded before) is the newest.
        if (active_ && active_->version == version) return self.Done(true);
        if (setup_.mode == PackageMode::Offline) return self.Done(false, "version " + version + " is not built in");

        const std::string versionFile = PackageManifest::VersionFileName(name_);
        const std::string manifestFile = PackageManifest::FileName(name_, version);
        const fs::path cachedManifest = CacheFolder() / manifestFile;
        const fs::path cachedSignature = CacheFolder() / PackageRelease::SignatureFileName(manifestFile);
        Got got;
        std::string error;
        switch (state->phase) {
            case 0:  // the version file, if the version request did not bring this one
                if (serverRelease_ && serverRelease_->release.version == version) {
                    state->release = *serverRelease_;
                } else {
                    if (!fetch(versionFile + TimeStamp(), kMaxVersionBytes, got)) return;
                    if (!got.ok) return self.Done(false, "version request failed: " + got.error);
                    auto r = PackageRelease::Parse(got.body, error);
                    if (!r || r->version != version) return verifyFail("the server's version file names another version");
                    state->release = Release{got.body, {}, *r};
                }
                state->phase = 1;
                [[fallthrough]];
            case 1: {  // its signature; a server without one answers "not found": not signed
                if (!fetch(PackageRelease::SignatureFileName(versionFile) + TimeStamp(), kMaxSignatureBytes, got)) return;
                // "Not found" goes on with an empty body, so VerifySignature reports a missing
                // signature and the update ends as refused. Other failures are network errors that
                // may pass.
                if (!got.ok && !got.notFound) return self.Done(false, "version signature request failed: " + got.error);
                state->release.signature = got.body;
                if (!VerifySignature(state->release.text, got.body, error))
                    return verifyFail("the version file: " + error);
                const PackageRelease& r = state->release.release;
                // Asked after the signature check, so the version and sequence looked up are the
                // signed ones. A refused version ends the operation with success and changes
                // nothing; callers see that from GetPackageVersion.
                if (IsRefused(r.version, r.sequence)) {
                    Log::Warning("Package {0}: version {1} (sequence {2}) was refused before; {3} stays in use", name_,
                                 r.version, r.sequence, GetPackageVersion().empty() ? "nothing" : GetPackageVersion());
                    return self.Done(true);
                }
                uint64_t held = active_ ? active_->sequence : 0;
                // The sequence must rise: with 7 in use, 7 and 6 are refused and 8 goes on.
                // Without active content there is nothing to compare with, and any sequence
                // passes.
                if (active_ && r.sequence <= held)
                    return verifyFail("its sequence number " + std::to_string(r.sequence) + " is not above " +
                                      std::to_string(held) + " of the version in use (a replay)");
                // A manifest cached before is used only as it passes every check; else fetched again.
                std::error_code ec;
                if (fs::exists(cachedManifest, ec)) {
                    auto text = Files::ReadText(cachedManifest);
                    auto sig = Files::ReadText(cachedSignature);
                    std::string why;
                    auto m = text ? PackageManifest::Parse(*text, why) : std::nullopt;
                    if (text && sig && m && VerifySignature(*text, *sig, why) && Validate(*m, state->release, why)) {
                        state->manifestText = *text;
                        state->manifestSignature = *sig;
                        state->phase = 4;
                        // Runs the step again at once with phase 4, which skips the two manifest
                        // fetches.
                        return self.step(self);
                    }
                    Log::Warning("Package {0}: the cached manifest of {1} is not sound ({2}); fetched again", name_,
                                 version, why.empty() ? "unreadable" : why);
                    fs::remove(cachedManifest, ec);
                    fs::remove(cachedSignature, ec);
                }
                state->phase = 2;
                [[fallthrough]];
            }
            case 2:  // the manifest
                if (!fetch(manifestFile, kMaxManifestBytes, got)) return;
                if (!got.ok) return self.Done(false, "manifest request failed: " + got.error);
                state->manifestText = got.body;
                state->phase = 3;
                [[fallthrough]];
            case 3: {  // its signature
                if (!fetch(PackageRelease::SignatureFileName(manifestFile), kMaxSignatureBytes, got)) return;
                if (!got.ok && !got.notFound) return self.Done(false, "manifest signature request failed: " + got.error);
                state->manifestSignature = got.body;
                if (!VerifySignature(state->manifestText, state->manifestSignature, error))
                    return verifyFail("the manifest: " + error);
                state->phase = 4;
                [[fallthrough]];
            }
            case 4: {  // everything signed: check what it says, keep it, put it in use
                auto m = PackageManifest::Parse(state->manifestText, error);
                if (!m) return verifyFail("the server's manifest is malformed: " + error);
                if (!Validate(*m, state->release, error)) return verifyFail(error);
                int writeError = 0;
                // The signature is written before the manifest, so a manifest in the cache
                // normally has its signature beside it. If either write fails the manifest is
                // removed, and the next attempt fetches it again.
                if (!Files::WriteAtomically(cachedSignature, state->manifestSignature, error, &writeError) ||
                    !Files::WriteAtomically(cachedManifest, state->manifestText, error, &writeError)) {
                    std::error_code ec;
                    fs::remove(cachedManifest, ec);
                    return self.Done(false, error, FailureKind::Write, writeError);
                }
                // A second update before the first is settled keeps the older previous_, so that
                // going back always leads to content that was not itself pending.
                if (!pending_) previous_ = active_;
                pending_ = true;
                pendingRelease_ = state->release;
                // The settings are not reloaded here, because the new version's bundles may still
                // have to be downloaded; CommitUpdate does it.
                Activate(std::move(*m));
                return self.Done(true);
            }
        }
    };
    OperationRunner::Start(op);
    return op;
}

// Call it after the manifest update, since it compares the files at hand with the active manifest.
// Without initialisation, without active content or offline, the downloader gets an empty list.
std::shared_ptr<PackageDownloader> ContentPackage::CreateResourceDownloader(int maxConcurrent, int retries,
                                                                            int timeoutSeconds) {
    std::vector<BundleRecord> missing;
    if (initialized_ && active_ && setup_.mode == PackageMode::Host) {
        for (auto& b : active_->bundles) {
            // Hashes each cached file of the right size, so with much content this call takes time
            // on the calling thread.
            if (IsCachedIntact(b)) continue;
            // Without a built-in query nothing counts as shipped, and whatever the cache lacks is
            // downloaded.
            if (setup_.builtinQuery && setup_.builtinQuery->Query(name_, b.fileName, b.crc32)) continue;
            missing.push_back(b);
        }
    }
    return std::make_shared<PackageDownloader>(std::move(missing), CacheBundleFolder(), setup_.server,
                                               maxConcurrent, retries, timeoutSeconds, settings_);
}

// Goes on after a fault so that the caller gets the full list. The bundles stay open in bundles_,
// so later reads need not check them again.
bool ContentPackage::OpenAllBundles(std::vector<std::string>& faults) {
    if (!active_) return true;
    bool ok = true;
    for (std::size_t i = 0; i < active_->bundles.size(); ++i) {
        if (Bundle(i)) continue;
        faults.push_back("bundle " + active_->bundles[i].fileName + " cannot be read");
        ok = false;
    }
    return ok;
}

// Belongs after the download, as the content check needs the files. With nothing pending it
// returns true and leaves faults as it was.
bool ContentPackage::CommitUpdate(std::vector<std::string>& faults) {
    if (!pending_) return true;
    faults = Packages::CheckContent(*this);
    if (!faults.empty()) {
        // The first fault becomes the logged reason; the caller still gets them all in faults.
        RejectUpdate(faults.front());
        return false;
    }
    std::string error;
    const fs::path versionFile = CacheFolder() / PackageManifest::VersionFileName(name_);
    // The signature goes first, so the version file does not appear without it. A failed write is
    // just a warning: the new content stays in use for this run, but the next start may not find
    // it.
    if (!Files::WriteAtomically(PackageRelease::SignatureFileName(versionFile.string()), pendingRelease_->signature,
                                error) ||
        !Files::WriteAtomically(versionFile, pendingRelease_->text, error))
        Log::Warning("Package {0}: the version is not remembered: {1}", name_, error);
    pending_ = false;
    pendingRelease_.reset();
    previous_.reset();
    LoadSettings();
    return true;
}

// Writes the refusal down, deletes what the refused version brought and returns to previous_.
// Until the new Activate, active_ is the refused manifest, which is why its bundle list tells what
// to delete.
void ContentPackage::RejectUpdate(const std::string& reason) {
    if (!pending_) return;
    // A reference into pendingRelease_, which therefore must not be reset before the last use of
    // r.
    const PackageRelease& r = pendingRelease_->release;
    Log::Error("Package {0}: version {1} (sequence {2}) is refused: {3}", name_, r.version, r.sequence, reason);
    // The whole list is read and written again with the new line at its end, so earlier refusals
    // stay on record.
    std::string refused = Files::ReadText(RefusedFile()).value_or("");
    refused += r.version + " " + std::to_string(r.sequence) + "\n";
    std::string error;
    if (!Files::WriteAtomically(RefusedFile(), refused, error))
        Log::Warning("Package {0}: the refusal is not recorded: {1}", name_, error);
    // Its files go: nothing of it is used again, and they take no room.
    std::set<std::string> keep;
    // Bundles that both versions name are spared, or going back would lose files it needs. Without
    // a previous version all of the refused one's files go.
    if (previous_)
        for (auto& b : previous_->bundles) keep.insert(b.fileName);
    std::error_code ec;
    for (auto& b : active_->bundles)
        if (!keep.count(b.fileName)) fs::remove(CacheBundleFolder() / b.fileName, ec);
    const std::string manifestFile = PackageManifest::FileName(name_, r.version);
    // The file name is made from package and version, so with equal versions this would delete the
    // manifest being returned to.
    if (!previous_ || previous_->version != r.version) {
        fs::remove(CacheFolder() / manifestFile, ec);
        fs::remove(CacheFolder() / PackageRelease::SignatureFileName(manifestFile), ec);
    }
    pending_ = false;
    pendingRelease_.reset();
    Activate(std::move(previous_));
    // A moved-from optional still counts as holding a value, so it has to be emptied explicitly.
    previous_.reset();
    LoadSettings();
}

// Keeps what the active manifest names. While an update is pending that is the new version, so it
// should run after CommitUpdate, or the files needed for going back are lost.
std::shared_ptr<PackageOperation> ContentPackage::ClearUnusedCacheFilesAsync() {
    auto op = std::make_shared<StepOperation>();
    op->step = [this](StepOperation& self) {
        std::set<std::string> keep;
        if (active_) {
            for (auto& b : active_->bundles) keep.insert(b.fileName);
        }
        std::error_code ec;
        int removed = 0;
        // With an error code the iterator comes back empty for a folder that does not exist, so a
        // package without a cache simply finishes.
        for (auto& e : fs::directory_iterator(CacheBundleFolder(), ec)) {
            if (keep.count(e.path().filename().string())) continue;
            std::error_code rm;
            if (fs::remove_all(e.path(), rm) > 0) ++removed;
        }
        // The refusal list stays, since deleting it would let a refused version be downloaded and
        // tried again.
        std::set<std::string> files{PackageManifest::VersionFileName(name_),
                                    PackageRelease::SignatureFileName(PackageManifest::VersionFileName(name_)),
                                    RefusedFile().filename().string()};
        if (active_) {
            files.insert(PackageManifest::FileName(name_, active_->version));
            files.insert(PackageRelease::SignatureFileName(PackageManifest::FileName(name_, active_->version)));
        }
        for (auto& e : fs::directory_iterator(CacheFolder(), ec)) {
            std::string file = e.path().filename().string();
            if (e.is_directory() || files.count(file)) continue;
            std::error_code rm;
            if (fs::remove(e.path(), rm)) ++removed;
        }
        if (removed > 0) Log::Info("Package {0}: {1} unused cache files removed", name_, removed);
        self.Done(true);
    };
    OperationRunner::Start(op);
    return op;
}

// Also forgets the remembered version and the refusal list. The active manifest stays, and
// emptying bundles_ makes the next read look for the files again.
void ContentPackage::ClearAllCacheFiles() {
    std::error_code ec;
    fs::remove_all(CacheFolder(), ec);
    bundles_.clear();
}

// Answers from the manifest's index, so true does not promise that the bundle's file is present or
// sound.
bool ContentPackage::HasAsset(AssetKind kind, const std::string& name) const {
    return index_.count({kind, name}) > 0;
}

std::vector<std::string> ContentPackage::AssetNames(AssetKind kind) const {
    std::vector<std::string> out;
    for (auto& [key, bundle] : index_)
        if (key.first == kind) out.push_back(key.second);
    return out;
}

// Gives nothing for an unknown asset, a bundle that cannot be opened or a bundle that lacks the
// asset. The last case is logged here, because manifest and bundle then disagree; Bundle logs the
// second itself.
std::optional<std::vector<uint8_t>> ContentPackage::ReadAsset(AssetKind kind, const std::string& name) {
    auto it = index_.find({kind, name});
    if (it == index_.end()) return std::nullopt;
    const AssetBundle* bundle = Bundle(it->second);
    if (!bundle) return std::nullopt;
    auto bytes = bundle->Read(kind, name);
    if (!bytes)
        Log::Error("Package {0}: bundle {1} lacks {2}", name_, active_->bundles[it->second].fileName, name);
    return bytes;
}

// Checks presence, size and hash before the contents are parsed or decrypted. The hash is that of
// the file as stored, so for encrypted bundles the manifest must list the encrypted bytes.
std::unique_ptr<AssetBundle> ContentPackage::OpenBundle(const BundleRecord& r, const fs::path& path,
                                                        std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        // Bundle compares with this exact text to tell an absent file from a damaged one; change
        // both together.
        error = "missing";
        return nullptr;
    }
    if (fs::file_size(path, ec) != r.size) {
        error = "wrong size";
        return nullptr;
    }
    auto hash = ContentHash::Sha256OfFile(path);
    if (!hash || *hash != r.sha256) {
        error = "hash does not match the manifest";
        return nullptr;
    }
    BundleFileInfo info{r.fileName, path, r.sha256};
    // Without a decryption service the file is read whole and parsed as it is; otherwise the
    // service opens it from the path and hash in info.
    if (!setup_.decryption) {
        auto bytes = Files::ReadFile(path);
        if (!bytes) {
            error = "cannot be read";
            return nullptr;
        }
        return AssetBundle::Parse(std::move(*bytes), error);
    }
    std::unique_ptr<ByteStream> stream;
    auto bundle = setup_.decryption->LoadBundle(info, stream, error);
    return bundle;
}

// Needs active content and an index within its bundle list. Returns null when no usable copy is
// found.
const AssetBundle* ContentPackage::Bundle(std::size_t index) {
    // A failed bundle is stored as null and found here too, so it is neither opened nor logged
    // again until bundles_ is cleared.
    if (auto it = bundles_.find(index); it != bundles_.end()) return it->second.get();
    const BundleRecord& r = active_->bundles[index];
    std::vector<std::pair<fs::path, bool>> places;  // path, is a cached copy
    // The cached copy is tried first, then the built-in one, so a damaged download can be replaced
    // by a shipped file with the same hash.
    if (setup_.mode == PackageMode::Host) places.emplace_back(CacheBundleFolder() / r.fileName, true);
    places.emplace_back(BuiltinFolder() / r.fileName, false);
    std::unique_ptr<AssetBundle> bundle;
    for (auto& [path, cached] : places) {
        std::string error;
        bundle = OpenBundle(r, path, error);
        if (bundle) break;
        // Absence is normal, as a bundle is often in just one of the two places, so it is not
        // logged as damage.
        if (error == "missing") continue;
        Log::Error("Package {0}: bundle {1} is damaged ({2}): {3}", name_, r.fileName, error, path.string());
        // A damaged download is dropped so that the next update fetches it again.
        std::error_code ec;
        if (cached) fs::remove(path, ec);
    }
    if (!bundle) Log::Error("Package {0}: bundle {1} cannot be loaded", name_, r.fileName);
    return (bundles_[index] = std::move(bundle)).get();
}
