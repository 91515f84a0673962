/*
 * Takes the application from its first scene to the game, with the package update in between.
 * OnCreate settles the settings and registers this object as the host of routines, OnStart
 * launches Run, and Run shows the update screen, waits for the operation and hands over to
 * HotFixEntry::Main. The settings must be final before OnStart, which passes the play mode on by
 * value.
 */
#include "boot/Boot.h"

#include <memory>

#include "boot/BootManager.h"
#include "boot/BootSettings.h"
#include "boot/PatchOperation.h"
#include "engine/assets/AssetProvider.h"
#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/package/Packages.h"

void Boot::BindFields(FieldBinder& b) {
    b.Field("hostServerIP", hostServerIP);
    b.Field("appVersion", appVersion);
    b.Field("playMode", playMode_);
}

void Boot::OnCreate() {
    instatce = this;
    // A value set in BootSettings wins over the component's own field; an unset one leaves the
    // field as it is.
    if (BootSettings::playMode) playMode_ = *BootSettings::playMode;
    if (BootSettings::hostServerIP) hostServerIP = *BootSettings::hostServerIP;
    if (BootSettings::appVersion) appVersion = *BootSettings::appVersion;
    Log::Info(std::string("运行模式：") + PlayModeName(playMode_));
    // The routine host must outlive the first scene.
    if (!gameObject()->parent()) gameObject()->SetSurvivesSceneLoads();
    BootManager::Instance().SetHost(this);
}

void Boot::OnStart() {
    StartRoutine(Run(playMode_));
}

void Boot::OnDestroy() {
    // Clears the pointer only if it still refers to this object, so a Boot created later stays
    // registered.
    if (instatce == this) instatce = nullptr;
}

Routine Boot::Run(PlayMode playMode) {
    co_await NextFrame{};
    Packages::Initialize();
    // The update screen ships with the application: no package is set up yet.
    const Template* patchTemplate = Assets::Load<Template>("PatchUI");
    if (!patchTemplate) {
        Log::Error("PatchGameobject is null");
        co_return;
    }
    patchTemplate->Instantiate();
    auto operation = std::make_shared<PatchOperation>(kPackageName, "BuiltinBuildPipeline", playMode);
    Packages::StartOperation(operation);
    // The lambda shares ownership of the operation, so it stays alive for as long as the wait asks
    // about it.
    auto finished = [operation] { return operation->IsDone(); };
    WaitUntil wait{finished};
    co_await wait;
    Log::Info("更新流程结束");
    // Has to come before Main, which loads its scene without naming a package.
    Packages::SetDefaultPackage(Packages::GetPackage(kPackageName));
    HotFixEntry::Main();
}

void HotFixEntry::Main() {
    if (!Packages::LoadSceneSync("StartUp")) Log::Error("[HotFixEntry] the scene StartUp cannot be loaded");
}
