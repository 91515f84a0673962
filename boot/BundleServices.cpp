/*
 * Loads a bundle through a stream that unscrambles it on the way, and passes queries for built-in
 * files on to StreamingAssetsHelper.
 */
#include "boot/BundleServices.h"

#include "boot/BundleStream.h"
#include "boot/StreamingAssetsHelper.h"

std::unique_ptr<AssetBundle> FileStreamDecryption::LoadBundle(const BundleFileInfo& info,
                                                              std::unique_ptr<ByteStream>& managedStream,
                                                              std::string& error) {
    auto stream =
        std::make_unique<BundleStream>(info.loadPath, FileMode::Open, FileAccess::Read, FileShare::Read);
    if (!stream->IsOpen()) {
        error = "cannot open " + info.loadPath.string();
        return nullptr;
    }
    auto bundle = AssetBundle::Load(*stream, GetManagedReadBufferSize(), error);
    // Moving the pointer leaves the stream at the address Load was given. The caller receives it
    // even when the bundle is null; after a failed open managedStream is left as it was.
    managedStream = std::move(stream);
    return bundle;
}

bool GameQueryServices::Query(const std::string& packageName, const std::string& fileName,
                              const std::string& fileCRC) {
    return StreamingAssetsHelper::FileExists(packageName, fileName, fileCRC);
}
