#include "engine/package/ContentPackage.h"

#include <chrono>
#include <functional>
#include <set>
#include <system_error>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/package/ContentHash.h"
#include "engine/package/HttpClient.h"
#include "engine/package/Packages.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kMaxVersionBytes = 256;
constexpr uint64_t kMaxManifestBytes = 32u << 20;

std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// An operation whose work is a function run on each update until it reports the end.
class StepOperation : public PackageOperation {
  public:
    std::function<void(StepOperation&)> step;
    void Done(bool ok, std::string error = {}) {
        if (ok)
            Succeed();
        else
            Fail(std::move(error));
    }

  protected:
    void OnUpdate() override {
        if (step) step(*this);
    }
};

// Fetches a small text from the main address, then from the fallback one.
class TextFetch {
  public:
    TextFetch(std::vector<std::string> urls, int timeout, uint64_t maxBytes)
        : urls_(std::move(urls)), timeout_(timeout), maxBytes_(maxBytes) {}
    // False while running; then ok tells whether body holds the answer, else error why not.
    bool Poll(bool& ok, std::string& body, std::string& error) {
        if (!transfer_) {
            if (next_ >= urls_.size()) {
                ok = false;
                error = lastError_.empty() ? "no content server" : lastError_;
                return true;
            }
            transfer_ = HttpClient::Instance().Get(urls_[next_++], timeout_, {}, maxBytes_);
        }
        if (!transfer_->done) return false;
        if (transfer_->ok) {
            ok = true;
            body = std::move(transfer_->body);
            return true;
        }
        lastError_ = transfer_->url + ": " + transfer_->error;
        transfer_.reset();
        return Poll(ok, body, error);
    }
    ~TextFetch() {
        if (transfer_) HttpClient::Instance().Abort(transfer_);
    }

  private:
    std::vector<std::string> urls_;
    int timeout_;
    uint64_t maxBytes_;
    std::size_t next_ = 0;
    std::shared_ptr<HttpTransfer> transfer_;
    std::string lastError_;
};

class VersionFetch : public VersionRequest {
  public:
    std::function<void(VersionFetch&)> step;
    void Done(std::string version) {
        version_ = std::move(version);
        Succeed();
    }
    void Failed(std::string error) { Fail(std::move(error)); }
    std::unique_ptr<TextFetch> fetch;

  protected:
    void OnUpdate() override {
        if (step) step(*this);
    }
};

std::vector<std::string> Addresses(IContentServer& server, const std::string& file,
                                   const std::string& query) {
    std::string main = server.GetRemoteMainURL(file) + query;
    std::string fallback = server.GetRemoteFallbackURL(file) + query;
    if (fallback == main) return {main};
    return {main, fallback};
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

std::string ContentPackage::GetPackageVersion() const {
    return active_ ? active_->version : std::string();
}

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

void ContentPackage::Activate(PackageManifest manifest) {
    bundles_.clear();
    index_.clear();
    active_ = std::move(manifest);
    for (std::size_t i = 0; i < active_->bundles.size(); ++i) {
        for (auto& path : active_->bundles[i].assets) {
            AssetKind kind;
            std::string asset;
            if (Assets::ClassifyPath(path, kind, asset)) index_.emplace(std::make_pair(kind, asset), i);
        }
    }
}

bool ContentPackage::IsCachedIntact(const BundleRecord& r) const {
    fs::path p = CacheBundleFolder() / r.fileName;
    std::error_code ec;
    if (!fs::is_regular_file(p, ec) || fs::file_size(p, ec) != r.size || ec) return false;
    auto hash = ContentHash::Sha256OfFile(p);
    return hash && *hash == r.sha256;
}

std::shared_ptr<PackageOperation> ContentPackage::InitializeAsync(PackageSetup setup) {
    auto op = std::make_shared<StepOperation>();
    op->step = [this, setup = std::move(setup)](StepOperation& self) {
        setup_ = setup;
        initialized_ = false;
        std::string error;
        auto builtin = [&]() -> std::optional<PackageManifest> {
            auto version = Files::ReadText(BuiltinFolder() / PackageManifest::VersionFileName(name_));
            if (!version) {
                error = "no built-in content in " + BuiltinFolder().string();
                return std::nullopt;
            }
            std::string v = Trim(*version);
            if (!PackageManifest::IsValidVersion(v)) {
                error = "the built-in version file is damaged";
                return std::nullopt;
            }
            return ReadManifestFile(BuiltinFolder() / PackageManifest::FileName(name_, v), v, error);
        };
        if (setup_.mode == PackageMode::Offline) {
            auto m = builtin();
            if (!m) return self.Done(false, error);
            Activate(std::move(*m));
            initialized_ = true;
            return self.Done(true);
        }
        if (!setup_.server) return self.Done(false, "host mode needs a content server");
        // The remembered download, if every file it needs is still at hand.
        if (auto remembered =
                Files::ReadText(CacheFolder() / PackageManifest::VersionFileName(name_))) {
            std::string v = Trim(*remembered);
            std::string cacheError;
            std::optional<PackageManifest> m;
            if (PackageManifest::IsValidVersion(v))
                m = ReadManifestFile(CacheFolder() / PackageManifest::FileName(name_, v), v, cacheError);
            else
                cacheError = "the remembered version is damaged";
            if (m) {
                for (auto& b : m->bundles) {
                    std::error_code ec;
                    fs::path cached = CacheBundleFolder() / b.fileName;
                    bool have = (fs::is_regular_file(cached, ec) && fs::file_size(cached, ec) == b.size) ||
                                fs::is_regular_file(BuiltinFolder() / b.fileName, ec);
                    if (!have) {
                        cacheError = "cached version " + v + " lacks " + b.fileName;
                        m.reset();
                        break;
                    }
                }
            }
            if (m) {
                Activate(std::move(*m));
                initialized_ = true;
                return self.Done(true);
            }
            Log::Warning("Package {0}: {1}; the built-in content is used", name_, cacheError);
        }
        if (auto m = builtin()) {
            Activate(std::move(*m));
        } else {
            Log::Warning("Package {0}: {1}; everything comes from the content server", name_, error);
            active_.reset();
            bundles_.clear();
            index_.clear();
        }
        initialized_ = true;
        self.Done(true);
    };
    OperationRunner::Start(op);
    return op;
}

std::shared_ptr<VersionRequest> ContentPackage::RequestPackageVersionAsync(bool appendTimeTicks,
                                                                           int timeoutSeconds) {
    auto op = std::make_shared<VersionFetch>();
    op->step = [this, appendTimeTicks, timeoutSeconds](VersionFetch& self) {
        if (!initialized_) return self.Failed("package " + name_ + " is not initialised");
        if (setup_.mode == PackageMode::Offline) {
            auto v = Files::ReadText(BuiltinFolder() / PackageManifest::VersionFileName(name_));
            if (!v || !PackageManifest::IsValidVersion(Trim(*v))) return self.Failed("no built-in version");
            return self.Done(Trim(*v));
        }
        if (!self.fetch) {
            std::string query;
            if (appendTimeTicks) {
                auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
                query = "?t=" + std::to_string(ms);
            }
            self.fetch = std::make_unique<TextFetch>(
                Addresses(*setup_.server, PackageManifest::VersionFileName(name_), query), timeoutSeconds,
                kMaxVersionBytes);
        }
        bool ok = false;
        std::string body, error;
        if (!self.fetch->Poll(ok, body, error)) return;
        self.fetch.reset();
        if (!ok) return self.Failed("version request failed: " + error);
        std::string v = Trim(body);
        if (!PackageManifest::IsValidVersion(v))
            return self.Failed("the server's version answer is malformed");
        self.Done(v);
    };
    OperationRunner::Start(op);
    return op;
}

std::shared_ptr<PackageOperation> ContentPackage::UpdatePackageManifestAsync(const std::string& version,
                                                                             bool autoSaveVersion,
                                                                             int timeoutSeconds) {
    auto op = std::make_shared<StepOperation>();
    auto fetch = std::make_shared<std::unique_ptr<TextFetch>>();
    op->step = [this, version, autoSaveVersion, timeoutSeconds, fetch](StepOperation& self) {
        if (!initialized_) return self.Done(false, "package " + name_ + " is not initialised");
        if (!PackageManifest::IsValidVersion(version))
            return self.Done(false, "bad version '" + version + "'");
        auto remember = [&] {
            if (!autoSaveVersion || setup_.mode == PackageMode::Offline) return;
            std::string error;
            if (!Files::WriteAtomically(CacheFolder() / PackageManifest::VersionFileName(name_),
                                               version + "\n", error))
                Log::Warning("Package {0}: the version is not remembered: {1}", name_, error);
        };
        if (active_ && active_->version == version) {
            remember();
            return self.Done(true);
        }
        if (setup_.mode == PackageMode::Offline)
            return self.Done(false, "version " + version + " is not built in");
        fs::path cached = CacheFolder() / PackageManifest::FileName(name_, version);
        std::error_code ec;
        if (!*fetch && fs::exists(cached, ec)) {
            std::string error;
            if (auto m = ReadManifestFile(cached, version, error)) {
                Activate(std::move(*m));
                remember();
                return self.Done(true);
            }
            Log::Warning("Package {0}: {1}; fetched again", name_, error);
            fs::remove(cached, ec);
        }
        if (!*fetch)
            *fetch = std::make_unique<TextFetch>(
                Addresses(*setup_.server, PackageManifest::FileName(name_, version), ""), timeoutSeconds,
                kMaxManifestBytes);
        bool ok = false;
        std::string body, error;
        if (!(*fetch)->Poll(ok, body, error)) return;
        fetch->reset();
        if (!ok) return self.Done(false, "manifest request failed: " + error);
        auto m = PackageManifest::Parse(body, error);
        if (!m) return self.Done(false, "the server's manifest is malformed: " + error);
        if (m->packageName != name_ || m->version != version)
            return self.Done(false, "the server's manifest is of another package or version");
        if (!Files::WriteAtomically(cached, body, error)) return self.Done(false, error);
        Activate(std::move(*m));
        remember();
        self.Done(true);
    };
    OperationRunner::Start(op);
    return op;
}

std::shared_ptr<PackageDownloader> ContentPackage::CreateResourceDownloader(int maxConcurrent, int retries,
                                                                            int timeoutSeconds) {
    std::vector<BundleRecord> missing;
    if (initialized_ && active_ && setup_.mode == PackageMode::Host) {
        for (auto& b : active_->bundles) {
            if (IsCachedIntact(b)) continue;
            if (setup_.builtinQuery && setup_.builtinQuery->Query(name_, b.fileName, b.crc32)) continue;
            missing.push_back(b);
        }
    }
    return std::make_shared<PackageDownloader>(std::move(missing), CacheBundleFolder(), setup_.server,
                                               maxConcurrent, retries, timeoutSeconds);
}

std::shared_ptr<PackageOperation> ContentPackage::ClearUnusedCacheFilesAsync() {
    auto op = std::make_shared<StepOperation>();
    op->step = [this](StepOperation& self) {
        std::set<std::string> keep;
        if (active_) {
            for (auto& b : active_->bundles) keep.insert(b.fileName);
        }
        std::error_code ec;
        int removed = 0;
        for (auto& e : fs::directory_iterator(CacheBundleFolder(), ec)) {
            if (keep.count(e.path().filename().string())) continue;
            std::error_code rm;
            if (fs::remove_all(e.path(), rm) > 0) ++removed;
        }
        std::string activeManifest = active_ ? PackageManifest::FileName(name_, active_->version) : "";
        for (auto& e : fs::directory_iterator(CacheFolder(), ec)) {
            std::string file = e.path().filename().string();
            if (e.is_directory() || file == activeManifest || file == PackageManifest::VersionFileName(name_))
                continue;
            std::error_code rm;
            if (fs::remove(e.path(), rm)) ++removed;
        }
        if (removed > 0) Log::Info("Package {0}: {1} unused cache files removed", name_, removed);
        self.Done(true);
    };
    OperationRunner::Start(op);
    return op;
}

void ContentPackage::ClearAllCacheFiles() {
    std::error_code ec;
    fs::remove_all(CacheFolder(), ec);
    bundles_.clear();
}

bool ContentPackage::HasAsset(AssetKind kind, const std::string& name) const {
    return index_.count({kind, name}) > 0;
}

std::vector<std::string> ContentPackage::AssetNames(AssetKind kind) const {
    std::vector<std::string> out;
    for (auto& [key, bundle] : index_)
        if (key.first == kind) out.push_back(key.second);
    return out;
}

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

std::unique_ptr<AssetBundle> ContentPackage::OpenBundle(const BundleRecord& r, const fs::path& path,
                                                        std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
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

const AssetBundle* ContentPackage::Bundle(std::size_t index) {
    if (auto it = bundles_.find(index); it != bundles_.end()) return it->second.get();
    const BundleRecord& r = active_->bundles[index];
    std::vector<std::pair<fs::path, bool>> places;  // path, is a cached copy
    if (setup_.mode == PackageMode::Host) places.emplace_back(CacheBundleFolder() / r.fileName, true);
    places.emplace_back(BuiltinFolder() / r.fileName, false);
    std::unique_ptr<AssetBundle> bundle;
    for (auto& [path, cached] : places) {
        std::string error;
        bundle = OpenBundle(r, path, error);
        if (bundle) break;
        if (error == "missing") continue;
        Log::Error("Package {0}: bundle {1} is damaged ({2}): {3}", name_, r.fileName, error, path.string());
        // A damaged download is dropped so that the next update fetches it again.
        std::error_code ec;
        if (cached) fs::remove(path, ec);
    }
    if (!bundle) Log::Error("Package {0}: bundle {1} cannot be loaded", name_, r.fileName);
    return (bundles_[index] = std::move(bundle)).get();
}
