#pragma once
// An asynchronous operation of the package manager. The manager runs it: its start hook once,
// then its update hook once per frame while it is processing. It ends by succeeding or failing
// (with an error text); completion callbacks then run on the main thread.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class OperationStatus { None, Processing, Succeeded, Failed };

// What kind of failure ended an operation, for the message the player gets.
enum class FailureKind {
    None,
    Network,  // the server could not be reached or did not answer as it should
    Verify,   // what the server sent is not signed by the publisher, or does not fit together
    Write,    // a file could not be written (a full disk)
};

class PackageOperation : public std::enable_shared_from_this<PackageOperation> {
  public:
    virtual ~PackageOperation() = default;

    OperationStatus Status() const { return status_; }
    const std::string& Error() const { return error_; }
    FailureKind Failure() const { return failure_; }
    // errno of a Write failure.
    int WriteError() const { return writeError_; }
    bool IsDone() const {
        return status_ == OperationStatus::Succeeded || status_ == OperationStatus::Failed;
    }
    bool Succeeded() const { return status_ == OperationStatus::Succeeded; }
    // Called once when the operation ends (at once if it already has).
    void OnCompleted(std::function<void(PackageOperation&)> done);
    // Stops a processing operation; it fails with "aborted".
    void Abort();

  protected:
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnAbort() {}
    void SetStatus(OperationStatus status, std::string error = {});
    void Succeed() { SetStatus(OperationStatus::Succeeded); }
    void Fail(std::string error, FailureKind kind = FailureKind::Network, int writeError = 0) {
        if (IsDone()) return;
        failure_ = kind;
        writeError_ = writeError;
        SetStatus(OperationStatus::Failed, std::move(error));
    }
    // Runs a finished operation again (a download restarted after a failure).
    void Reopen();

  private:
    friend class OperationRunner;
    void Start();
    void Update();
    OperationStatus status_ = OperationStatus::None;
    std::string error_;
    FailureKind failure_ = FailureKind::None;
    int writeError_ = 0;
    std::vector<std::function<void(PackageOperation&)>> completed_;
};

// Drives the operations of the running engine once per frame (and the HTTP transfers before
// them). Operations started without an engine only run their start hook.
class OperationRunner {
  public:
    static void Start(std::shared_ptr<PackageOperation> op);
    // Updates a reopened operation again each frame.
    static void Adopt(std::shared_ptr<PackageOperation> op);
    // Forgets every running operation (tests, shutdown).
    static void Clear();
    // One pass: HTTP transfers, then each processing operation's update hook.
    static void Tick();
    // Headless runs, before each frame: waits (at most the bound set below) until every HTTP
    // transfer in flight has finished, so that a number of frames reaches the same step of an
    // update however fast the network and the machine are.
    static void WaitForNetwork();
    static void SetNetworkWait(std::chrono::milliseconds bound);
};
