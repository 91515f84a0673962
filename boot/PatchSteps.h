#pragma once
// The steps of the patch operation. Each moves the machine on by itself when its call to the
// package manager succeeds; on failure it sends its failure message and waits for the patch
// screen's retry. The waiting parts run as routines on the boot component (BootManager).
#include <string>

#include "boot/StateMachine.h"
#include "engine/core/Routine.h"

// Starts a step's routine on the boot component; a step entered again (a retry) stops the
// routine of its earlier entry first, so that an old wait never moves the machine on twice.
class StepRoutine {
  public:
    void Start(Routine routine);

  private:
    RoutineHandle handle_;
};

// What the steps share: their machine, nothing to do per frame or on exit, and the routine of the
// current entry.
class PatchStep : public IStateNode {
  public:
    void OnCreate(StateMachine* machine) override { stateMachine = machine; }
    void OnUpdate() override {}
    void OnExit() override {}

  protected:
    StateMachine* stateMachine = nullptr;
    StepRoutine routine;
};

// The player's words for why a file cannot be written (errno of the failure).
std::string SaveFailureCause(int errorNumber);

class FsmInitlizePackage : public PatchStep {
  public:
    void OnEnter() override;
    // hostServerIP + "/CDN/<platform>/" + appVersion, from the boot component's settings.
    static std::string GetHostServerURL();

  private:
    static Routine InitPackage(StateMachine* machine);
};

class FsmUpdatePackageVersion : public PatchStep {
  public:
    void OnEnter() override;

  private:
    static Routine UpdatePackageVersion(StateMachine* machine);
};

class FsmUpdatePackageManifest : public PatchStep {
  public:
    void OnEnter() override;

  private:
    static Routine UpdateMainifest(StateMachine* machine);
};

class FsmCreatePackageDownloader : public PatchStep {
  public:
    static constexpr int kDownloadingMaxNum = 10;
    static constexpr int kFailedTryAgain = 3;
    static constexpr int kTimeout = 60;

    void OnEnter() override;

  private:
    static Routine CreateDownloader(StateMachine* machine);
};

class FsmDownloadPackageFiles : public PatchStep {
  public:
    void OnEnter() override;

  private:
    static Routine BeginDownload(StateMachine* machine);
};

class FsmDownloadPackageOver : public IStateNode {
  public:
    void OnCreate(StateMachine* machine) override { _machine = machine; }
    void OnEnter() override;
    void OnUpdate() override {}
    void OnExit() override {}

  private:
    StateMachine* _machine = nullptr;
};

class FsmClearPackageCache : public PatchStep {
  public:
    void OnEnter() override;
};

class FsmUpdaterDone : public PatchStep {
  public:
    void OnEnter() override;
};
