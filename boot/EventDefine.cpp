/*
 * Builds the boot flow's messages and sends them through EventGroup. Each sender makes a fresh
 * message, copies its arguments into the fields and hands it to Send, so no state remains here
 * between calls. Messages without fields say everything by their type.
 */
#include "boot/EventDefine.h"

namespace {

// T is deduced from the argument, so a message goes to EventGroup as its own type and not as a
// plain IEventMessage.
template <class T>
void Send(T msg) {
    EventGroup::SendMessage(msg);
}

}  // namespace

void EventDefine::UserInitlize::SendEventMessage() {
    Send(UserInitlize{});
}
void EventDefine::InitlizeFail::SendEventMessage() {
    Send(InitlizeFail{});
}

void EventDefine::PatchStateChange::SendEventMessage(const std::string& tips) {
    PatchStateChange m;
    m.tips = tips;
    Send(m);
}

void EventDefine::BeginDownload::SendEventMessage() {
    Send(BeginDownload{});
}
void EventDefine::UpdatePackageVersion::SendEventMessage() {
    Send(UpdatePackageVersion{});
}
void EventDefine::UpdatePatchMainifest::SendEventMessage() {
    Send(UpdatePatchMainifest{});
}
void EventDefine::DownloadFile::SendEventMessage(const std::string& fileName) {
    Send(DownloadFile(fileName));
}
void EventDefine::PackageVersionUpdateFailed::SendEventMessage() {
    Send(PackageVersionUpdateFailed{});
}
void EventDefine::PatchManifestUpdateFailed::SendEventMessage() {
    Send(PatchManifestUpdateFailed{});
}

// Both arguments are strings, so swapping them would still compile: the file name comes first,
// then the error.
void EventDefine::WebFileDownloadFailed::SendEventMessage(const std::string& fileName,
                                                          const std::string& error) {
    WebFileDownloadFailed m;
    m.FileName = fileName;
    m.Error = error;
    Send(m);
}

// The version is the first argument but the last field; assigning by name keeps the two orders
// apart.
void EventDefine::FoundUpdateFiles::SendEventMessage(const std::string& version, int32_t totalCount,
                                                     int64_t totalSizeBytes) {
    FoundUpdateFiles m;
    m.TotalCount = totalCount;
    m.TotalSizeBytes = totalSizeBytes;
    m.version = version;
    Send(m);
}

// Counts come before sizes, and in each pair the total comes before the current value: 3 of 10
// files and 2048 of 8192 bytes are sent as 10, 3, 8192, 2048. Swapped counts or sizes would
// compile unnoticed.
void EventDefine::DownloadProgressUpdate::SendEventMessage(int32_t totalDownloadCount,
                                                           int32_t currentDownloadCount,
                                                           int64_t totalDownloadSizeBytes,
                                                           int64_t currentDownloadSizeBytes) {
    DownloadProgressUpdate m;
    m.TotalDownloadCount = totalDownloadCount;
    m.CurrentDownloadCount = currentDownloadCount;
    m.TotalDownloadSizeBytes = totalDownloadSizeBytes;
    m.CurrentDownloadSizeBytes = currentDownloadSizeBytes;
    Send(m);
}

void EventDefine::PatchProcessDone::SendEventMessage(bool needUpdate) {
    PatchProcessDone m;
    m.needUpdate = needUpdate;
    Send(m);
}

void EventDefine::PatchProcessExit::SendEventMessage() {
    Send(PatchProcessExit{});
}

void EventDefine::PatchManifestVerifyFailed::SendEventMessage() {
    Send(PatchManifestVerifyFailed{});
}
void EventDefine::PatchManifestSaveFailed::SendEventMessage(const std::string& cause) {
    PatchManifestSaveFailed m;
    m.Cause = cause;
    Send(m);
}
// Carries a Cause where WebFileDownloadFailed carries an Error, so receivers can tell a failed
// write from a failed download by type.
void EventDefine::WebFileSaveFailed::SendEventMessage(const std::string& fileName, const std::string& cause) {
    WebFileSaveFailed m;
    m.FileName = fileName;
    m.Cause = cause;
    Send(m);
}
// The version comes first and the reason second; both are strings, so the compiler does not catch
// a mix-up.
void EventDefine::PackageContentRefused::SendEventMessage(const std::string& version, const std::string& reason) {
    PackageContentRefused m;
    m.version = version;
    m.reason = reason;
    Send(m);
}
