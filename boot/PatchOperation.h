#pragma once
// The update of one content package: a state machine over the patch steps, moved on by the
// steps themselves and, after a failure or before a download, by the patch screen's messages.
// It ends (succeeds) when the screen answers the final step; it never fails.
#include <string>

#include "boot/PlayMode.h"
#include "boot/StateMachine.h"
#include "engine/package/PackageOperation.h"

class PatchOperation : public PackageOperation {
  public:
    enum class State { None = 0, Update = 1, Done = 2 };

    PatchOperation(const std::string& packageName, const std::string& bulidPipeline, PlayMode playMode);
    ~PatchOperation() override;

    State currentState() const { return currentState_; }
    StateMachine& machine() { return stateMachine; }

  protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnAbort() override {}

  private:
    void OnPatchProcessExit();

    StateMachine stateMachine;
    State currentState_ = State::None;
};
