/*
 * Carries a content package from initialisation through version, manifest and download to the
 * commit of the new content. Most steps announce themselves to the screen, start a routine that
 * waits for a package operation, and then either change state or send a failure message and leave
 * the machine where it is. The steps share the package, looked up by name, and pass the version,
 * the downloader and the NeedUpdate flag through the blackboard, so a value must be stored before
 * the step that reads it is entered.
 */
#include "boot/PatchSteps.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "boot/Boot.h"
#include "boot/BootManager.h"
#include "boot/BootSettings.h"
#include "boot/BundleServices.h"
#include "boot/EventDefine.h"
#include "boot/PlayMode.h"
#include "engine/core/Log.h"
#include "engine/package/Packages.h"

namespace {

// The first step to ask creates the package; later ones get the same package by its name.
ContentPackage& PackageOf(StateMachine* machine) {
    std::string name = machine->GetBlackboard<std::string>("PackageName");
    ContentPackage* package = Packages::GetPackage(name);
    return package ? *package : Packages::CreatePackage(name);
}

// Waits in a routine until the operation has ended.
struct OperationDone {
    std::shared_ptr<PackageOperation> op;
    // No operation counts as ended, so a mode that starts none goes straight on to the result
    // check.
    bool operator()() const { return !op || op->IsDone(); }
};

// Chosen at compile time, with slashes at both ends so that host and version can be joined
// directly. Desktop builds, macOS included, share the PC folder.
const char* PlatformFolder() {
#if defined(__ANDROID__)
    return "/CDN/Android/";
#elif defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
    return "/CDN/IPhone/";
#elif defined(__EMSCRIPTEN__)
    return "/CDN/WebGL/";
#else
    return "/CDN/PC/";
#endif
}

// The new version's content is checked before it is taken; refused, the previous content stays,
// the player is told, and the screen's answer ends the flow. False when refused.
bool TakeNewContent(StateMachine* machine, ContentPackage& package) {
    // Read before the commit, so the log and the message name the version that was being taken.
    std::string version = package.GetPackageVersion();
    std::vector<std::string> faults;
    if (package.CommitUpdate(faults)) return true;
    for (auto& f : faults) Log::Error("[Patch] {0}: {1}", version, f);
    // Replaces the true that the downloader step may have stored, since no new content was taken.
    machine->SetBlackboard("NeedUpdate", false);
    // The screen gets the first fault alone; the log above has the full list.
    EventDefine::PackageContentRefused::SendEventMessage(version, faults.empty() ? std::string() : faults.front());
    return false;
}

}  // namespace

std::string SaveFailureCause(int errorNumber) {
    switch (errorNumber) {
        case ENOSPC:
        case EDQUOT:
            return "存储空间不足";
        case EFBIG:
            return "文件超过了允许的大小";
        case EACCES:
        case EPERM:
        case EROFS:
            return "没有写入权限";
        case EIO:
            return "存储设备读写出错";
        default:
            // Other errors use the system's own text; 0 means no error number is known and gives a
            // general phrase.
            return errorNumber ? std::strerror(errorNumber) : "无法写入";
    }
}

void StepRoutine::Start(Routine routine) {
    Component* host = BootManager::Instance().Host();
    // The handle is empty on a step's first entry, so there is nothing to stop then.
    if (host && handle_) host->StopRoutine(handle_);
    handle_ = BootManager::Instance().StartRoutine(std::move(routine));
}

// The boot component's values come first, then BootSettings, then an empty host and the built-in
// version. Host "server//" and version "1.2" on Android give "server/CDN/Android/1.2".
std::string FsmInitlizePackage::GetHostServerURL() {
    std::string host =
        Boot::instatce ? Boot::instatce->hostServerIP : BootSettings::hostServerIP.value_or("");
    std::string version =
        Boot::instatce ? Boot::instatce->appVersion : BootSettings::appVersion.value_or(FOODSTALL_VERSION);
    // "http://host/" and "http://host" name the same server.
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host + PlatformFolder() + version;
}

void FsmInitlizePackage::OnEnter() {
    EventDefine::PatchStateChange::SendEventMessage("初始化补丁包");
    routine.Start(InitPackage(stateMachine));
}

// Static, with the machine as a parameter: the coroutine frame keeps its own copy of the pointer
// and does not use the step object.
Routine FsmInitlizePackage::InitPackage(StateMachine* machine) {
    // Lets the ChangeState() or Run() call that entered this step return first, so the state
    // change at the end is not nested in it.
    co_await NextFrame{};
    // Without a stored mode the package is opened offline, which needs no server.
    PlayMode playMode = machine->GetBlackboard<PlayMode>("PlayMode", PlayMode::OfflinePlayMode);
    ContentPackage& package = PackageOf(machine);
    PackageSetup setup;
    std::shared_ptr<PackageOperation> op;
    switch (playMode) {
        case PlayMode::EditorSimulateMode:
            // op stays null, the wait ends at once and the failure branch below reports it with
            // its own text.
            break;  // there is no editor to simulate bundles in
        case PlayMode::OfflinePlayMode:
            setup.mode = PackageMode::Offline;
            setup.decryption = std::make_shared<FileStreamDecryption>();
            op = package.InitializeAsync(setup);
            break;
        case PlayMode::HostPlayMode:
        case PlayMode::WebPlayMode: {
            std::string server = GetHostServerURL();
            setup.mode = PackageMode::Host;
            setup.decryption = std::make_shared<FileStreamDecryption>();
            setup.builtinQuery = std::make_shared<GameQueryServices>();
            setup.server = std::make_shared<RemoteServices>(server, server);
            op = package.InitializeAsync(setup);
            break;
        }
    }
    // A named local lives in the coroutine frame, so its shared pointer holds the operation across
    // the wait.
    OperationDone done{op};
    WaitUntil wait{done};
    co_await wait;
    if (op && op->Succeeded()) {
        Log::Info("初始化补丁包成功,资源版本号:" + package.GetPackageVersion());
        machine->ChangeState<FsmUpdatePackageVersion>();
    } else {
        Log::Error("初始化补丁包失败,错误信息:" +
                   (op ? op->Error() : std::string("the editor simulation mode needs the editor")));
        // The machine stays in this step; a UserInitlize message enters it again.
        EventDefine::InitlizeFail::SendEventMessage();
    }
}

void FsmUpdatePackageVersion::OnEnter() {
    EventDefine::PatchStateChange::SendEventMessage("更新资源版本号");
    routine.Start(UpdatePackageVersion(stateMachine));
}

Routine FsmUpdatePackageVersion::UpdatePackageVersion(StateMachine* machine) {
    co_await NextFrame{};
    std::shared_ptr<VersionRequest> op = PackageOf(machine).RequestPackageVersionAsync(true, 60);
    OperationDone done{op};
    WaitUntil wait{done};
    co_await wait;
    if (op->Succeeded()) {
        // Stored before the state change, because the manifest step reads it from the blackboard.
        machine->SetBlackboard("PackageVersion", op->PackageVersion());
        machine->ChangeState<FsmUpdatePackageManifest>();
    } else {
        Log::Error(op->Error());
        EventDefine::PackageVersionUpdateFailed::SendEventMessage();
    }
}

void FsmUpdatePackageManifest::OnEnter() {
    EventDefine::PatchStateChange::SendEventMessage("更新资源清单");
    routine.Start(UpdateMainifest(stateMachine));
}

Routine FsmUpdatePackageManifest::UpdateMainifest(StateMachine* machine) {
    co_await NextFrame{};
    // Entering this step again uses the version already found, without another version request.
    std::string version = machine->GetBlackboard<std::string>("PackageVersion");
    std::shared_ptr<PackageOperation> op = PackageOf(machine).UpdatePackageManifestAsync(version, true, 60);
    OperationDone done{op};
    WaitUntil wait{done};
    co_await wait;
    if (op->Succeeded()) {
        machine->ChangeState<FsmCreatePackageDownloader>();
    } else {
        Log::Error(op->Error());
        // The kind of failure picks the message: content that fails its check, a file that cannot
        // be written (with the cause in the player's words), or anything else.
        if (op->Failure() == FailureKind::Verify)
            EventDefine::PatchManifestVerifyFailed::SendEventMessage();
        else if (op->Failure() == FailureKind::Write)
            EventDefine::PatchManifestSaveFailed::SendEventMessage(SaveFailureCause(op->WriteError()));
        else
            EventDefine::PatchManifestUpdateFailed::SendEventMessage();
    }
}

void FsmCreatePackageDownloader::OnEnter() {
    EventDefine::PatchStateChange::SendEventMessage("创建资源包下载器");
    routine.Start(CreateDownloader(stateMachine));
}

Routine FsmCreatePackageDownloader::CreateDownloader(StateMachine* machine) {
    co_await NextFrame{};
    ContentPackage& package = PackageOf(machine);
    std::shared_ptr<PackageDownloader> downloader =
        package.CreateResourceDownloader(kDownloadingMaxNum, kFailedTryAgain, kTimeout);
    // Stored on both paths; the download step finds it here, also when it is entered again after a
    // failure.
    machine->SetBlackboard("Downloader", downloader);
    if (downloader->TotalDownloadCount() == 0) {
        // A new version may need no new files, yet its content must still be committed. On refusal
        // the message has already gone out, so the routine just ends.
        if (!TakeNewContent(machine, package)) co_return;
        Log::Info("资源包已经是最新版本");
        machine->SetBlackboard("NeedUpdate", false);
        machine->ChangeState<FsmUpdaterDone>();
    } else {
        // Kept until the last step, which passes it on with PatchProcessDone.
        machine->SetBlackboard("NeedUpdate", true);
        // Nothing is fetched until the player accepts (BeginDownload).
        EventDefine::FoundUpdateFiles::SendEventMessage(
            package.GetPackageVersion(), downloader->TotalDownloadCount(), downloader->TotalDownloadBytes());
    }
}

void FsmDownloadPackageFiles::OnEnter() {
    EventDefine::PatchStateChange::SendEventMessage("下载资源包文件");
    routine.Start(BeginDownload(stateMachine));
}

Routine FsmDownloadPackageFiles::BeginDownload(StateMachine* machine) {
    auto downloader = machine->GetBlackboard<std::shared_ptr<PackageDownloader>>("Downloader");
    // Happens when a download message arrives before the downloader step has stored one; the
    // machine then waits in this step.
    if (!downloader) {
        Log::Error("[FsmDownloadPackageFiles] no downloader");
        co_return;
    }
    // The callbacks are set before BeginDownload(), so early failures and progress are reported
    // too. They capture nothing and so do not depend on the step or the routine.
    downloader->SetErrorCallback([](const std::string& fileName, const std::string& error) {
        EventDefine::WebFileDownloadFailed::SendEventMessage(fileName, error);
    });
    // A file that cannot be saved has its own message, because the player needs the local cause,
    // such as a full disk, and not a network error.
    downloader->SetSaveErrorCallback([](const std::string& fileName, int errorNumber, const std::string&) {
        EventDefine::WebFileSaveFailed::SendEventMessage(fileName, SaveFailureCause(errorNumber));
    });
    downloader->SetProgressCallback(
        [](int totalCount, int currentCount, int64_t totalBytes, int64_t currentBytes) {
            EventDefine::DownloadProgressUpdate::SendEventMessage(totalCount, currentCount, totalBytes,
                                                                  currentBytes);
        });
    downloader->BeginDownload();
    OperationDone done{downloader};
    WaitUntil wait{done};
    // On failure the code below only logs and stays in this step; what the screen shows comes from
    // the callbacks above.
    co_await wait;
    if (downloader->Succeeded())
        machine->ChangeState<FsmDownloadPackageOver>();
    else
        Log::Error(downloader->Error());
}

// Commits directly on entry, without a routine. A refusal leaves the machine here, and the unused
// files are not cleared.
void FsmDownloadPackageOver::OnEnter() {
    if (TakeNewContent(_machine, PackageOf(_machine))) _machine->ChangeState<FsmClearPackageCache>();
}

void FsmClearPackageCache::OnEnter() {
    EventDefine::PatchStateChange::SendEventMessage("清理缓存文件");
    // A local copy lets the callback capture the machine's pointer and not the step.
    StateMachine* machine = stateMachine;
    // The callback does not look at the operation's result: clearing old files is no condition for
    // finishing.
    PackageOf(machine).ClearUnusedCacheFilesAsync()->OnCompleted(
        [machine](PackageOperation&) { machine->ChangeState<FsmUpdaterDone>(); });
}

// Sends true after a download and false when nothing had to be fetched. No further step follows;
// the operation ends with the PatchProcessExit message.
void FsmUpdaterDone::OnEnter() {
    EventDefine::PatchProcessDone::SendEventMessage(stateMachine->GetBlackboard<bool>("NeedUpdate", false));
}
