#pragma once
// Small trees of UI objects built in code, on a fresh Engine and a known screen.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "engine/assets/Sprite.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectConversions.h"
#include "engine/ui/UISystem.h"

namespace uitest {

// A sprite of one colour, or of a border colour around a centre colour when border > 0.
inline const Sprite* SolidSprite(const std::string& name, int w, int h, Color32 c, int border = 0,
                                 Color32 centre = {}) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    if (border > 0) {
        SDL_Rect inner{border, border, w - 2 * border, h - 2 * border};
        SDL_FillRect(s, &inner, SDL_MapRGBA(s->format, centre.r, centre.g, centre.b, centre.a));
    }
    float b = static_cast<float>(border);
    return Sprites::Register(name, s, {b, b, b, b});
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Wider than the canvas's shape: bars left and right, 0.3515 pixels per canvas unit.
        Screen::SetSize(900, 800);
        Screen::SetSafeArea(std::nullopt);
    }
    void TearDown() override { Screen::SetSize(450, 800); }

    Canvas* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        GameObject* go = GameObject::Create(name);
        Canvas* c = go->AddComponent<Canvas>();
        c->SetSortingOrder(sortingOrder);
        return c;
    }
    // An object centred at pos (canvas units, in the parent's space) of the given size.
    static GameObject* MakeNode(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size) {
        GameObject* go = GameObject::Create(name, parent);
        go->transform().SetAnchoredPosition(pos);
        go->transform().SetSizeDelta(size);
        return go;
    }
    static Image* MakeImage(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size,
                            Color color = Color::white()) {
        Image* img = MakeNode(parent, name, pos, size)->AddComponent<Image>();
        img->SetColor(color);
        return img;
    }
    // Screen point of a canvas point.
    static Vector2 OnScreen(Canvas* c, Vector2 canvasPoint) { return c->CanvasToScreen(canvasPoint); }
    static std::string NameAt(Vector2 screen) {
        RaycastResult r = EventSystem::Current().Raycast(screen);
        return r.gameObject ? r.gameObject->name() : std::string("-");
    }

    Engine engine;
};

}  // namespace uitest
