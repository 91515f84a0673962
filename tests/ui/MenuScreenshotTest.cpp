#include <gtest/gtest.h>

#include <SDL_image.h>

#include <string>

#include "engine/assets/SceneAsset.h"
#include "engine/runtime/Display.h"
#include "support/GameTestSupport.h"
#include "ui/framework/UIManager.h"

namespace {

struct Pixels {
    explicit Pixels(const std::string& path) {
        if (SDL_Surface* s = IMG_Load(path.c_str())) {
            surface = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(s);
        }
    }
    ~Pixels() { SDL_FreeSurface(surface); }
    // The pixel under a canvas point (1280 x 2276 units, origin at the centre, y up) on a 450 x 800 picture.
    Color32 At(float x, float y) const {
        const float s = 800.0f / 2276.0f;
        int px = static_cast<int>(225 + x * s), row = static_cast<int>(400 - y * s);
        const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + row * surface->pitch + px * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    SDL_Surface* surface = nullptr;
};

std::string Str(Color32 c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

class MenuScreenshotTest : public GameTest {};

TEST_F(MenuScreenshotTest, TheMenuIsOnScreenAfterTheLoadingBar) {
    std::string shot = (dir_.path() / "menu.png").string();
    Display display;
    DisplayOptions o;
    o.headless = true;
    o.frames = 400;
    o.screenshot = shot;
    ASSERT_TRUE(display.Open(o));
    ASSERT_TRUE(Scenes::Load("StartUp"));
    // The story of the first opening is closed as a player would after it: the menu is what stays.
    while (display.Frame(engine))
        if (UIManager* ui = UIManager::Instance()) ui->RemoveUIByName("CartoonPanel");

    Pixels pic(shot);
    ASSERT_NE(pic.surface, nullptr);
    ASSERT_EQ(pic.surface->w, 450);
    ASSERT_EQ(pic.surface->h, 800);
    // Beside the captions: the orange start button, the blue continue and the red restart button.
    Color32 start = pic.At(-230, -600), cont = pic.At(-170, -790), restart = pic.At(-170, -940);
    EXPECT_TRUE(start.r > 200 && start.g > 90 && start.g < 190 && start.b < 90) << Str(start);
    EXPECT_TRUE(cont.b > cont.r + 60) << Str(cont);
    EXPECT_TRUE(restart.r > restart.g + 80 && restart.r > restart.b + 80) << Str(restart);
    // The caption is drawn: light pixels across the middle of the start button.
    int light = 0;
    for (float x = -150; x <= 150; x += 3) {
        Color32 c = pic.At(x, -600);
        light += c.r > 235 && c.g > 235 && c.b > 220;
    }
    EXPECT_GT(light, 8);
    // The menu's night sky at the top, not the loading screen's lighter one nor a blank picture.
    Color32 sky = pic.At(-560, 1000);
    EXPECT_TRUE(sky.b > sky.g && sky.r < 120 && sky.g < 100) << Str(sky);
}

}  // namespace
