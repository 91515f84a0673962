#pragma once
// The services the patch steps hand the package manager: reading scrambled bundle files, the
// query for files built into the application, and the content server's addresses.
#include <string>

#include "engine/package/PackageServices.h"

class FileStreamDecryption : public IBundleDecryption {
  public:
    std::unique_ptr<AssetBundle> LoadBundle(const BundleFileInfo& info,
                                            std::unique_ptr<ByteStream>& managedStream,
                                            std::string& error) override;
    static std::size_t GetManagedReadBufferSize() { return 1024; }
};

class GameQueryServices : public IBuiltinFileQuery {
  public:
    // Whether a query also compares checksums; nothing sets it.
    static inline bool CompareFileCRC = false;
    bool Query(const std::string& packageName, const std::string& fileName,
               const std::string& fileCRC) override;
};

class RemoteServices : public IContentServer {
  public:
    RemoteServices(std::string defaultHostServer, std::string fallbackHostServer)
        : _defaultHostServer(std::move(defaultHostServer)),
          _fallbackHostServer(std::move(fallbackHostServer)) {}
    std::string GetRemoteMainURL(const std::string& fileName) override {
        return _defaultHostServer + "/" + fileName;
    }
    std::string GetRemoteFallbackURL(const std::string& fileName) override {
        return _fallbackHostServer + "/" + fileName;
    }

  private:
    std::string _defaultHostServer;
    std::string _fallbackHostServer;
};
