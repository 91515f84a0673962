#pragma once
// The first scene's component: brings the content up to date (update screen and patch
// operation), makes the updated package the default one and enters the game ("StartUp").
// Its settings come from the scene, and the boot settings of the command line win over them.
#include <string>

#include "boot/PlayMode.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

class Boot : public Component {
  public:
    static inline Boot* instatce = nullptr;
    static constexpr const char* kPackageName = "DefaultPackage";

    std::string hostServerIP;
    std::string appVersion = FOODSTALL_VERSION;
    PlayMode playMode() const { return playMode_; }

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

  private:
    static Routine Run(PlayMode playMode);
    PlayMode playMode_ = PlayMode::OfflinePlayMode;
};

// Enters the game once the content is ready.
struct HotFixEntry {
    static void Main();
};
