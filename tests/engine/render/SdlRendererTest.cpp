// The software backend's scaled pictures: a rectangle drawn at another size than its source is
// scaled once and copied afterwards, with the same pixels as scaling it on every frame; sizes that
// change every frame are not kept until they hold; the pictures stay within their budget and are
// made anew when the target's size changes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"

namespace {

// A picture with detail in both directions and soft edges, so that any difference in filtering
// shows.
struct Picture {
    explicit Picture(int size, uint32_t format = SDL_PIXELFORMAT_ARGB8888) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, format);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                int d = (x - size / 2) * (x - size / 2) + (y - size / 2) * (y - size / 2);
                Uint8 a = d < size * size / 5 ? 255 : d < size * size / 4 ? 128 : 0;
                Uint32 p = SDL_MapRGBA(surface->format, Uint8(x * 255 / size), Uint8((x ^ y) * 7),
                                       Uint8(y * 255 / size), a);
                *reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * 4) = p;
            }
        ref = {nextId++, surface};
    }
    ~Picture() { SDL_FreeSurface(surface); }
    SDL_Surface* surface;
    TextureRef ref;
    static inline uint64_t nextId = 900000;
};

// The picture drawn into a rectangle of the target, as the UI renderer lays out a quad.
void AddQuad(DrawList& list, const TextureRef& t, int x, int y, int w, int h, Color32 c = {255, 255, 255, 255}) {
    const DrawVertex v[4] = {{float(x), float(y + h), c, 0, 1},
                             {float(x), float(y), c, 0, 0},
                             {float(x + w), float(y), c, 1, 0},
                             {float(x + w), float(y + h), c, 1, 1}};
    const int idx[6] = {1, 2, 3, 3, 0, 1};
    int base = list.AddVertices(v, 4);
    list.AddTriangles(t, {0, 0, list.width, list.height}, base, idx, 6);
}

DrawList ListOf(int w, int h) {
    DrawList list;
    list.width = w;
    list.height = h;
    list.clearColor = {40, 60, 80, 255};
    return list;
}

// Largest difference of any channel between two targets of the same size.
int MaxDifference(const OffscreenTarget& a, const OffscreenTarget& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            Color32 p = a.PixelAt(x, y), q = b.PixelAt(x, y);
            worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    return worst;
}

TEST(SdlRendererTest, ScaledPicturesMatchScalingAtEveryFrameAndAreKept) {
    Picture big(96), other(40, SDL_PIXELFORMAT_RGBA32);
    DrawList list = ListOf(160, 120);
    AddQuad(list, big.ref, 4, 6, 37, 29);                           // smaller
    AddQuad(list, big.ref, 50, 10, 96, 96, {255, 200, 160, 180});  // own size, tinted and faded
    AddQuad(list, other.ref, 90, 40, 67, 71);                      // larger, another format

    OffscreenTarget reference(160, 120), cached(160, 120);
    SdlRenderer scaleEveryFrame(reference.renderer()), keep(cached.renderer());
    scaleEveryFrame.SetScaledBudget(0);
    scaleEveryFrame.Draw(list);
    for (int frame = 0; frame < 3; ++frame) keep.Draw(list);

    EXPECT_EQ(keep.pixelFormat(), SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(scaleEveryFrame.scaledCount(), 0u);
    EXPECT_EQ(keep.scaledCount(), 2u);  // the rectangle at its own size needs none
    EXPECT_EQ(keep.scaledBytes(), std::size_t(37 * 29 + 67 * 71) * 4);
    EXPECT_LE(MaxDifference(reference, cached), 1);
}

TEST(SdlRendererTest, ASizeThatChangesEveryFrameIsScaledAsDrawnUntilItHolds) {
    Picture pic(64);
    OffscreenTarget target(120, 120);
    SdlRenderer r(target.renderer());
    for (int s = 20; s < 40; ++s) {
        DrawList list = ListOf(120, 120);
        AddQuad(list, pic.ref, 10, 10, s, s);
        r.Draw(list);
        EXPECT_LE(r.scaledCount(), 1u) << "size " << s;
    }
    DrawList held = ListOf(120, 120);
    AddQuad(held, pic.ref, 10, 10, 50, 50);
    for (int frame = 0; frame < 10; ++frame) r.Draw(held);
    EXPECT_GE(r.scaledBytes(), std::size_t(50 * 50 * 4));
    // Only pictures of their own size ever became textures, never the full-size one.
    EXPECT_EQ(r.textureCount(), 0u);
}

TEST(SdlRendererTest, ScaledPicturesStayWithinTheBudgetAndTheRestIsStillDrawn) {
    std::vector<std::unique_ptr<Picture>> pics;
    DrawList list = ListOf(200, 200);
    for (int i = 0; i < 10; ++i) {
        pics.push_back(std::make_unique<Picture>(64));
        AddQuad(list, pics.back()->ref, (i % 5) * 40, (i / 5) * 40, 40, 40);
    }
    OffscreenTarget reference(200, 200), bounded(200, 200);
    SdlRenderer everyFrame(reference.renderer()), r(bounded.renderer());
    everyFrame.SetScaledBudget(0);
    everyFrame.Draw(list);
    r.SetScaledBudget(3 * 40 * 40 * 4 + 100);
    for (int frame = 0; frame < 3; ++frame) r.Draw(list);
    EXPECT_EQ(r.scaledCount(), 3u);
    EXPECT_LE(r.scaledBytes(), std::size_t(3 * 40 * 40 * 4 + 100));
    EXPECT_LE(MaxDifference(reference, bounded), 1);
}

TEST(SdlRendererTest, ANewTargetSizeMakesThePicturesAnew) {
    Picture pic(96);
    OffscreenTarget small(100, 100), large(200, 200);
    SdlRenderer r(small.renderer());
    DrawList a = ListOf(100, 100);
    AddQuad(a, pic.ref, 10, 10, 30, 30);
    r.Draw(a);
    r.Draw(a);
    EXPECT_EQ(r.scaledBytes(), std::size_t(30 * 30 * 4));
    // The window doubled: every rectangle doubles, the old pictures go.
    DrawList b = ListOf(200, 200);
    AddQuad(b, pic.ref, 20, 20, 60, 60);
    r.Draw(b);
    EXPECT_EQ(r.scaledCount(), 0u);  // sizes are new on every frame of a resize: none kept yet
    for (int frame = 0; frame < 10; ++frame) r.Draw(b);
    EXPECT_EQ(r.scaledCount(), 1u);
    EXPECT_EQ(r.scaledBytes(), std::size_t(60 * 60 * 4));
}

}  // namespace
