#pragma once
// The steps of the patch operation. Each moves the machine on by itself when its call to the
// package manager succeeds; on failure it sends its failure message and waits for the patch
// screen's retry. The waiting parts run as routines on the boot component (BootManager).
#include <string>

#include "boot/StateMachine.h"
#include "engine/Routine.h"

// Starts a step's routine on the boot component; a step entered again (a retry) stops the
// routine of its earlier entry first, so that an old wait never moves the machine on twice.
class StepRoutine {
  public:
    void Start(Routine routine);

  private:
    RoutineHandle handle_;
};

class FsmInitlizePackage : public IStateNode {
  public:
    void OnCreate(StateMachine* machine) override { stateMachine = machine; }
    void OnEnter() override;
    void OnUpdate() override {}
    void OnExit() override {}
    // hostServerIP + "/CDN/<platform>/" + appVersion, from the boot component's settings.
    static std::string GetHostServerURL();

  private:
    static Routine InitPackage(StateMachine* machine);
    StateMachine* stateMachine = nullptr;
    StepRoutine routine;
};

class FsmUpdatePackageVersion : public IStateNode {
  public:
    void OnCreate(StateMachine* machine) override { stateMachine = machine; }
    void OnEnter() override;
    void OnUpdate() override {}
    void OnExit() override {}

  private:
    static Routine UpdatePackageVersion(StateMachine* machine);
    StateMachine* stateMachine = nullptr;
    StepRoutine routine;
};

class FsmUpdatePackageManifest : public IStateNode {
  public:
    void OnCreate(StateMachine* machine) override { stateMachine = machine; }
    void OnEnter() override;
    void OnUpdate() override {}
    void OnExit() override {}

  private:
    static Routine UpdateMainifest(StateMachine* machine);
    StateMachine* stateMachine = nullptr;
    StepRoutine routine;
};

class FsmCreatePackageDownloader : public IStateNode {
  public:
    static constexpr int kDownloadingMaxNum = 10;
    static constexpr int kFailedTryAgain = 3;
    static constexpr int kTimeout = 60;

    void OnCreate(StateMachine* machine) override { stateMachine = machine; }
    void OnEnter() override;
    void OnUpdate() override {}
    void OnExit() override {}

  private:
    static Routine CreateDownloader(StateMachine* machine);
    StateMachine* stateMachine = nullptr;
    StepRoutine routine;
};

class FsmDownloadPackageFiles : public IStateNode {
  public:
    void OnCreate(StateMachine* machine) override { stateMachine = machine; }
    void OnEnter() override;
    void OnUpdate() override {}
    void OnExit() override {}

  private:
    static Routine BeginDownload(StateMachine* machine);
    StateMachine* stateMachine = nullptr;
    StepRoutine routine;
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

class FsmClearPackageCache : public IStateNode {
  public:
    void OnCreate(StateMachine* machine) override { stateMachine = machine; }
    void OnEnter() override;
    void OnUpdate() override {}
    void OnExit() override {}

  private:
    StateMachine* stateMachine = nullptr;
};

class FsmUpdaterDone : public IStateNode {
  public:
    void OnCreate(StateMachine* machine) override { stateMachine = machine; }
    void OnEnter() override;
    void OnUpdate() override {}
    void OnExit() override {}

  private:
    StateMachine* stateMachine = nullptr;
};
