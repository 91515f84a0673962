#pragma once
// An asynchronous operation of the package manager. The manager runs it: its start hook once,
// then its update hook once per frame while it is processing. It ends by succeeding or failing
// (with an error text); completion callbacks then run on the main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class OperationStatus { None, Processing, Succeeded, Failed };

class PackageOperation : public std::enable_shared_from_this<PackageOperation> {
  public:
    virtual ~PackageOperation() = default;

    OperationStatus Status() const { return status_; }
    const std::string& Error() const { return error_; }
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
    void Fail(std::string error) { SetStatus(OperationStatus::Failed, std::move(error)); }
    // Runs a finished operation again (a download restarted after a failure).
    void Reopen();

  private:
    friend class OperationRunner;
    void Start();
    void Update();
    OperationStatus status_ = OperationStatus::None;
    std::string error_;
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
};
