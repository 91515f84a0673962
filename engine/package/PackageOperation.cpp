/*
 * Takes operations from None through Processing to Succeeded or Failed and updates them once per
 * frame. OperationRunner keeps them in one shared list: Start adds an operation, Tick updates the
 * list and then drops those that ended. SetStatus is where an operation ends and its completion
 * callbacks run. Nothing is locked, so all of this belongs on the main thread.
 */
#include "engine/package/PackageOperation.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/package/HttpClient.h"

void PackageOperation::OnCompleted(std::function<void(PackageOperation&)> done) {
    if (!done) return;
    if (IsDone())
        done(*this);
    else
        completed_.push_back(std::move(done));
}

void PackageOperation::Abort() {
    if (IsDone()) return;
    OnAbort();
    // This also ends an operation that was never started; a later Start then leaves it alone.
    if (!IsDone()) Fail("aborted");
}

void PackageOperation::SetStatus(OperationStatus status, std::string error) {
    if (IsDone()) return;
    status_ = status;
    error_ = std::move(error);
    if (!IsDone()) return;
    // Moved out first, so a callback can reopen the operation or add callbacks without disturbing
    // this loop. A reopened operation has none of the old ones left.
    auto callbacks = std::move(completed_);
    completed_.clear();
    auto keep = shared_from_this();  // a callback may drop the last owner
    for (auto& fn : callbacks) fn(*this);
}

void PackageOperation::Reopen() {
    status_ = OperationStatus::Processing;
    error_.clear();
    failure_ = FailureKind::None;
    writeError_ = 0;
    OperationRunner::Adopt(shared_from_this());
}

void PackageOperation::Start() {
    if (status_ != OperationStatus::None) return;
    status_ = OperationStatus::Processing;
    OnStart();
}

void PackageOperation::Update() {
    if (status_ == OperationStatus::Processing) OnUpdate();
}

namespace {

struct RunnerState {
    std::vector<std::shared_ptr<PackageOperation>> ops;
    Engine* engine = nullptr;
    int hook = 0;
    int shutdown = 0;
    std::chrono::milliseconds networkWait{10000};
};

RunnerState& runner() {
    static RunnerState s;
    return s;
}

void EnsureHook() {
    RunnerState& s = runner();
    Engine* e = Engine::Current();
    if (!e || e == s.engine) return;
    s.engine = e;
    s.hook = e->AddHook(FramePhase::AfterUpdate, [] { OperationRunner::Tick(); });
    s.shutdown = e->AddShutdownListener([e] {
        RunnerState& st = runner();
        // An older engine shutting down late must not clear the operations of the engine that
        // replaced it.
        if (st.engine != e) return;
        st.engine = nullptr;
        st.ops.clear();
    });
}

}  // namespace

void OperationRunner::Start(std::shared_ptr<PackageOperation> op) {
    if (!op) return;
    EnsureHook();
    runner().ops.push_back(op);
    op->Start();
}

void OperationRunner::Adopt(std::shared_ptr<PackageOperation> op) {
    EnsureHook();
    auto& ops = runner().ops;
    // An operation reopened by its own completion callback during Tick is still listed; a second
    // entry would update it twice per frame.
    if (std::find(ops.begin(), ops.end(), op) == ops.end()) ops.push_back(std::move(op));
}

void OperationRunner::Clear() {
    runner().ops.clear();
}

void OperationRunner::WaitForNetwork() {
    IHttpClient& http = HttpClient::Instance();
    if (http.running() > 0) http.WaitForAll(runner().networkWait);
}

void OperationRunner::SetNetworkWait(std::chrono::milliseconds bound) {
    runner().networkWait = bound;
}

void OperationRunner::Tick() {
    // Transfers are marked done first, so the operations below see them in the same frame.
    HttpClient::Instance().Update();
    auto ops = runner().ops;  // an update may start further operations
    for (auto& op : ops) op->Update();
    // This goes over the live list, not the copy, so operations started during the pass stay and
    // get their first update in the next one.
    std::erase_if(runner().ops, [](auto& op) { return op->IsDone(); });
}
