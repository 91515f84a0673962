#pragma once
// The loading screen of the scene "StartUp": a bar that fills in three seconds of game time with an
// icon riding along it and stripes drifting leftwards over it; then the menu opens and the scene
// "Game" is loaded, each once.
#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/TiledImage.h"
#include "game/core/GameArchitecture.h"

class StartUpController : public Component, public GameController {
  public:
    static constexpr float processTime = 3.0f;
    // How fast the stripes drift, in texture widths per second (leftwards).
    static constexpr float stripeSpeed = 0.3f;

    float currProcessTime = 0;
    float currProcess = 0;
    float iconProcess = 0;  // the bar image's width, taken at start

    // Set in the scene: the bar (a horizontal fill), the icon riding along it, and the striped
    // texture whose offset scrolls. A Filled stripe image follows the bar's fill.
    Ref<Image> processIma;
    Ref<Image> loadingIcon;
    Ref<TiledImage> material;

    // The menu has been asked for and the scene "Game" is on its way.
    bool finished() const { return finished_; }

    void BindFields(FieldBinder& b) override;

  protected:
    void OnStart() override;
    void OnFrame() override;

  private:
    bool finished_ = false;
};
