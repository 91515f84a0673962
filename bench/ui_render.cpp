// Time to build and draw a full screen of UI (~300 images and texts) offscreen with the
// software renderer, at the default window size and at a phone's size.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/assets/Sprite.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRenderer.h"

namespace {

// Makes a square test sprite in memory, so the benchmark needs no picture files. Red rises from
// left to right and green from top to bottom, while blue is constant: with r = 255 and size 136,
// the column x = 68 has red 127. A border above 0 is applied to all four sides and also makes the
// whole square opaque.
const Sprite* Picture(const std::string& name, int size, Uint8 r, Uint8 g, Uint8 b, int border = 0) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = static_cast<Uint8>(r * x / size);
            p[1] = static_cast<Uint8>(g * y / size);
            p[2] = b;
            // Without a border only the disc inside the square is opaque: at size 136 the squared
            // distance from the centre must be below 4624, which is 68 squared. The clear corners
            // make the renderer deal with transparency.
            p[3] =
                (x - size / 2) * (x - size / 2) + (y - size / 2) * (y - size / 2) < size * size / 4 || border
                    ? 255
                    : 0;
        }
    float bf = static_cast<float>(border);
    return Sprites::Register(name, s, {bf, bf, bf, bf});
}

// Returns the new object so that the caller can add its graphic in the same expression.
GameObject* Node(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform().SetAnchoredPosition(pos);
    go->transform().SetSizeDelta(size);
    return go;
}

// A board-like screen: background, 20 sliced plates with a food and a gold label each, a top
// bar, and a grid of 60 bag cells with a picture, a frame and a caption: 302 graphics.
void BuildScreen() {
    const Sprite* plate = Picture("bench-plate", 96, 255, 200, 120, 24);
    const Sprite* food[3] = {Picture("bench-food0", 136, 255, 80, 40),
                             Picture("bench-food1", 136, 80, 255, 40),
                             Picture("bench-food2", 136, 40, 80, 255)};
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<Canvas>();
    Node(root, "Background", {0, 0}, {1280, 2276})->AddComponent<Image>()->SetColor({0.95f, 0.9f, 0.8f, 1});
    for (int i = 0; i < 20; ++i) {
        // Five columns and four rows, 250 apart, from the top left: plate 7 is in column 2 of row
        // 1, at (0, 450).
        Vector2 pos{-500.0f + (i % 5) * 250, 700.0f - (i / 5) * 250};
        Image* p = Node(root, "Plate", pos, {220, 220})->AddComponent<Image>();
        p->SetSprite(plate);
        p->SetType(Image::Type::Sliced);
        // Food and label are siblings of the plate, not its children, so they repeat its position
        // instead of using an offset from it.
        Node(root, "Food", pos, {160, 150})->AddComponent<Image>()->SetSprite(food[i % 3]);
        Text* gold = Node(root, "Gold", pos - Vector2{0, 100}, {200, 60})->AddComponent<Text>();
        // The labels run from 5 to 195 in steps of 10, so no two are the same text.
        gold->SetText(std::to_string(10 * i + 5));
        gold->SetFontSize(40);
        gold->SetAlignment(TextAnchor::MiddleCenter);
        gold->SetEffect(TextEffect::Outline);
    }
    for (int i = 0; i < 3; ++i) {
        // Three labels side by side, centred at x = -400, 0 and 400.
        Text* t = Node(root, "Top", {-400.0f + i * 400, 1050}, {380, 80})->AddComponent<Text>();
        t->SetText(i == 0 ? "金币 12345" : i == 1 ? "目标 20000" : "剩余 3 天");
        t->SetFontSize(48);
    }
    for (int i = 0; i < 60; ++i) {
        // Eight columns, 150 apart; 60 cells fill seven rows and half of the eighth, whose y is
        // -1060.
        Vector2 pos{-525.0f + (i % 8) * 150, -150.0f - (i / 8) * 130};
        Image* frame = Node(root, "Cell", pos, {140, 120})->AddComponent<Image>();
        frame->SetSprite(plate);
        frame->SetType(Image::Type::Sliced);
        Node(root, "Pic", pos + Vector2{0, 10}, {80, 80})->AddComponent<Image>()->SetSprite(food[i % 3]);
        Text* cap = Node(root, "Caption", pos - Vector2{0, 45}, {140, 30})->AddComponent<Text>();
        cap->SetText("小吃" + std::to_string(i));
        cap->SetFontSize(24);
        cap->SetAlignment(TextAnchor::MiddleCenter);
    }
}

// Measures building and drawing together. The two arguments are the width and height in pixels,
// and the screen takes them before the UI and the target are made, so all three agree on the size.
void UiRender(benchmark::State& state) {
    Engine engine;
    Screen::SetSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    BuildScreen();
    OffscreenTarget target(Screen::width(), Screen::height());
    SdlRenderer backend(target.renderer());
    UIRenderer ui;
    ui.Render(backend);  // textures and glyphs are made once, as in a running game
    for (auto _ : state) {
        ui.Render(backend);
        // Reading a pixel after each frame uses the drawn result, and the read is part of the
        // measured time.
        benchmark::DoNotOptimize(target.PixelAt(0, 0));
    }
    // Both counters are set after the loop and so describe the last frame, not a sum over all
    // iterations. Three indices make one triangle.
    state.counters["draw_calls"] = backend.lastDrawCalls();
    state.counters["triangles"] = static_cast<double>(ui.list().indices.size() / 3);
}

// Builds the vertex list without any renderer, to set the cost of layout and geometry apart from
// that of drawing. The same list is passed in again on every iteration.
void UiBuildOnly(benchmark::State& state) {
    Engine engine;
    Screen::SetSize(450, 800);
    BuildScreen();
    UIRenderer ui;
    for (auto _ : state) {
        ui.Build(ui.list());
        benchmark::DoNotOptimize(ui.list().vertices.data());
    }
}

}  // namespace

// Each Args pair is one run: width, then height.
BENCHMARK(UiRender)
    ->Args({450, 800})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(UiBuildOnly)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
