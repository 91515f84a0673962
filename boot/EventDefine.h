#pragma once
// The messages between the patch steps, the patch operation and the patch screen.
#include <cstdint>
#include <string>

#include "boot/EventGroup.h"

class EventDefine {
  public:
    struct UserInitlize : IEventMessage {
        static void SendEventMessage();
    };
    struct InitlizeFail : IEventMessage {
        static void SendEventMessage();
    };
    struct PatchStateChange : IEventMessage {
        std::string tips;
        static void SendEventMessage(const std::string& tips);
    };
    struct BeginDownload : IEventMessage {
        static void SendEventMessage();
    };
    struct UpdatePackageVersion : IEventMessage {
        static void SendEventMessage();
    };
    struct UpdatePatchMainifest : IEventMessage {
        static void SendEventMessage();
    };
    struct DownloadFile : IEventMessage {
        std::string fileName;
        DownloadFile() = default;
        explicit DownloadFile(std::string name) : fileName(std::move(name)) {}
        static void SendEventMessage(const std::string& fileName);
    };
    struct PackageVersionUpdateFailed : IEventMessage {
        static void SendEventMessage();
    };
    struct PatchManifestUpdateFailed : IEventMessage {
        static void SendEventMessage();
    };
    struct WebFileDownloadFailed : IEventMessage {
        std::string FileName;
        std::string Error;
        static void SendEventMessage(const std::string& fileName, const std::string& error);
    };
    struct FoundUpdateFiles : IEventMessage {
        int32_t TotalCount = 0;
        int64_t TotalSizeBytes = 0;
        std::string version;
        static void SendEventMessage(const std::string& version, int32_t totalCount, int64_t totalSizeBytes);
    };
    struct DownloadProgressUpdate : IEventMessage {
        int32_t TotalDownloadCount = 0;
        int32_t CurrentDownloadCount = 0;
        int64_t TotalDownloadSizeBytes = 0;
        int64_t CurrentDownloadSizeBytes = 0;
        static void SendEventMessage(int32_t totalDownloadCount, int32_t currentDownloadCount,
                                     int64_t totalDownloadSizeBytes, int64_t currentDownloadSizeBytes);
    };
    struct PatchProcessDone : IEventMessage {
        bool needUpdate = false;
        static void SendEventMessage(bool needUpdate);
    };
    struct PatchProcessExit : IEventMessage {
        static void SendEventMessage();
    };

    // What the content checks add.
    // The server's version file or manifest is not signed by the publisher, or they do not fit.
    struct PatchManifestVerifyFailed : IEventMessage {
        static void SendEventMessage();
    };
    // The manifest could not be kept in the cache; cause says why, as the player reads it.
    struct PatchManifestSaveFailed : IEventMessage {
        std::string Cause;
        static void SendEventMessage(const std::string& cause);
    };
    // A downloaded file could not be written (a full disk).
    struct WebFileSaveFailed : IEventMessage {
        std::string FileName;
        std::string Cause;
        static void SendEventMessage(const std::string& fileName, const std::string& cause);
    };
    // The new version's content cannot be used: the previous content stays.
    struct PackageContentRefused : IEventMessage {
        std::string version;
        std::string reason;
        static void SendEventMessage(const std::string& version, const std::string& reason);
    };
};
