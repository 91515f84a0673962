/*
 * Ties the patch screen's messages to steps of the state machine and lets the machine run while
 * the operation is in its Update state. The constructor registers handlers and nodes and fills the
 * blackboard; nothing moves until OnStart() enters the first step. After that the steps change
 * state themselves, the messages can enter a step again, and the exit message ends the operation
 * as a success.
 */
#include "boot/PatchOperation.h"

#include "boot/EventDefine.h"
#include "boot/PatchSteps.h"
#include "engine/core/Log.h"

PatchOperation::PatchOperation(const std::string& packageName, const std::string& bulidPipeline,
                               PlayMode playMode)
    : stateMachine(this) {
    using E = EventDefine;
    EventExtend::AddListener<E::UserInitlize>(
        this, [this](auto&) { stateMachine.ChangeState<FsmInitlizePackage>(); });
    EventExtend::AddListener<E::BeginDownload>(
        this, [this](auto&) { stateMachine.ChangeState<FsmDownloadPackageFiles>(); });
    EventExtend::AddListener<E::UpdatePackageVersion>(
        this, [this](auto&) { stateMachine.ChangeState<FsmUpdatePackageVersion>(); });
    EventExtend::AddListener<E::UpdatePatchMainifest>(
        this, [this](auto&) { stateMachine.ChangeState<FsmUpdatePackageManifest>(); });
    // Enters the same step as BeginDownload; the step takes its downloader from the blackboard
    // each time.
    EventExtend::AddListener<E::DownloadFile>(
        this, [this](auto&) { stateMachine.ChangeState<FsmDownloadPackageFiles>(); });
    EventExtend::AddListener<E::PatchProcessExit>(this, [this](auto&) { OnPatchProcessExit(); });

    stateMachine.AddNode<FsmInitlizePackage>();
    stateMachine.AddNode<FsmUpdatePackageVersion>();
    stateMachine.AddNode<FsmUpdatePackageManifest>();
    stateMachine.AddNode<FsmCreatePackageDownloader>();
    stateMachine.AddNode<FsmDownloadPackageFiles>();
    stateMachine.AddNode<FsmDownloadPackageOver>();
    stateMachine.AddNode<FsmUpdaterDone>();
    stateMachine.AddNode<FsmClearPackageCache>();

    // The steps read these values back by the same key strings, so a key changed here must change
    // there too.
    stateMachine.SetBlackboard("PackageName", packageName);
    stateMachine.SetBlackboard("BulidPipeline", bulidPipeline);
    stateMachine.SetBlackboard("PlayMode", playMode);
}

// The handlers point at this operation; they must not outlive it.
PatchOperation::~PatchOperation() {
    EventGroup::RemoveListener(this);
}

void PatchOperation::OnStart() {
    currentState_ = State::Update;
    stateMachine.Run<FsmInitlizePackage>();
}

void PatchOperation::OnUpdate() {
    if (currentState_ == State::Update) stateMachine.Update();
}

void PatchOperation::OnPatchProcessExit() {
    // A repeated exit message is ignored, so Succeed() is called once.
    if (currentState_ == State::Done) return;
    Log::Info("PatchProcessExit");
    // Set before Succeed(), so code that it runs already finds the operation done; OnUpdate()
    // stops driving the machine from here.
    currentState_ = State::Done;
    Succeed();
}
