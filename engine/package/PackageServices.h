#pragma once
// What the game hands the package manager when it sets a package up: how bundle files are read
// (they may be stored scrambled), which files ship with the application, and where the content
// server keeps a file.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/package/AssetBundle.h"
#include "engine/package/PackageOperation.h"

struct BundleFileInfo {
    std::string bundleName;
    std::filesystem::path loadPath;
    std::string fileHash;  // the expected SHA-256 of the stored file
};

// A bundle being loaded on a later frame.
class BundleLoadRequest : public PackageOperation {
  public:
    std::unique_ptr<AssetBundle> bundle;
    std::unique_ptr<ByteStream> stream;  // closed when the request is dropped
};

class IBundleDecryption {
  public:
    virtual ~IBundleDecryption() = default;
    // The bundle read from the file, or null (error says why). The stream it was read from is
    // handed back in managedStream for the package manager to close.
    virtual std::unique_ptr<AssetBundle> LoadBundle(const BundleFileInfo& info,
                                                    std::unique_ptr<ByteStream>& managedStream,
                                                    std::string& error) = 0;
    // The same, finishing on a later frame.
    virtual std::shared_ptr<BundleLoadRequest> LoadBundleAsync(const BundleFileInfo& info);
};

class IBuiltinFileQuery {
  public:
    virtual ~IBuiltinFileQuery() = default;
    // True when the application ships this file, so it need not be downloaded.
    virtual bool Query(const std::string& packageName, const std::string& fileName,
                       const std::string& fileCrc) = 0;
};

class IContentServer {
  public:
    virtual ~IContentServer() = default;
    virtual std::string GetRemoteMainURL(const std::string& fileName) = 0;
    virtual std::string GetRemoteFallbackURL(const std::string& fileName) = 0;
};

enum class PackageMode {
    Offline,  // the built-in content only
    Host,     // the built-in content, updated from the content server into the cache
};

struct PackageSetup {
    PackageMode mode = PackageMode::Offline;
    std::shared_ptr<IBundleDecryption> decryption;  // null: bundle files are plain
    std::shared_ptr<IBuiltinFileQuery> builtinQuery;
    std::shared_ptr<IContentServer> server;
};
