// Sprites scaled once and kept at their on-screen size draw the same picture as sprites handed to
// SDL as they are, which scales them on every frame: the board in the middle of a day and the shop
// over it (a list clipped by its mask), drawn offscreen at phone size both ways, differ in no more
// than a few pixels by a few levels.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "ShopBagTest.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/UIRenderer.h"

namespace {

struct Difference {
    double mean = 0;    // levels per channel over the whole picture
    double share = 0;   // of the pixels with a channel off by more than 2 levels
};

Difference Compare(const OffscreenTarget& a, const OffscreenTarget& b) {
    long long sum = 0, off = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            Color32 p = a.PixelAt(x, y), q = b.PixelAt(x, y);
            int dr = std::abs(p.r - q.r), dg = std::abs(p.g - q.g), db = std::abs(p.b - q.b);
            sum += dr + dg + db;
            off += std::max({dr, dg, db}) > 2;
        }
    double n = double(a.width()) * a.height();
    return {sum / (3 * n), off / n};
}

// The frame drawn the plain way: every command through SDL_RenderGeometry, with textures as SDL
// makes them from the pixels.
void DrawPlainly(const DrawList& list, SDL_Renderer* r) {
    std::map<uint64_t, SDL_Texture*> textures;
    SDL_SetRenderDrawColor(r, list.clearColor.r, list.clearColor.g, list.clearColor.b, 255);
    SDL_RenderClear(r);
    for (const DrawCommand& cmd : list.commands) {
        SDL_Rect clip{cmd.clip.x, cmd.clip.y, cmd.clip.w, cmd.clip.h};
        SDL_RenderSetClipRect(r, &clip);
        SDL_Texture* tex = nullptr;
        if (cmd.texture) {
            SDL_Texture*& t = textures[cmd.texture.id];
            if (!t) {
                t = SDL_CreateTextureFromSurface(r, cmd.texture.pixels);
                SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
            }
            tex = t;
        }
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        const DrawVertex* v = list.vertices.data() + cmd.firstVertex;
        SDL_RenderGeometryRaw(r, tex, &v->x, sizeof(DrawVertex), reinterpret_cast<const SDL_Color*>(&v->color),
                              sizeof(DrawVertex), &v->u, sizeof(DrawVertex), cmd.vertexCount,
                              list.indices.data() + cmd.firstIndex, cmd.indexCount, sizeof(int));
    }
    SDL_RenderFlush(r);
    for (auto& [id, t] : textures) SDL_DestroyTexture(t);
}

class ScaledSpritesScreenshotTest : public ShopBagTest {
  protected:
    // The current frame drawn plainly and by the backend, a few times, so that its kept
    // pictures are what shows.
    Difference DrawBothWays(const char* name) {
        OffscreenTarget everyFrame(450, 800), kept(450, 800);
        SdlRenderer keeping(kept.renderer());
        UIRenderer ui;
        ui.Build(ui.list());
        DrawPlainly(ui.list(), everyFrame.renderer());
        for (int i = 0; i < 3; ++i) keeping.Draw(ui.list());
        EXPECT_GT(keeping.scaledCount(), 10u) << name;
        if (const char* dir = std::getenv("FOODSTALL_SCREENSHOT_DIR")) {
            everyFrame.SavePng((std::filesystem::path(dir) / (std::string(name) + "_plain.png")).string());
            kept.SavePng((std::filesystem::path(dir) / (std::string(name) + "_kept.png")).string());
        }
        return Compare(everyFrame, kept);
    }
};

TEST_F(ScaledSpritesScreenshotTest, BoardAndShopLookTheSameWithKeptPictures) {
    StartServing();
    RunSeconds(0.5f);
    Difference board = DrawBothWays("board");
    EXPECT_LT(board.mean, 0.05);
    EXPECT_LT(board.share, 0.001);

    ASSERT_NE(OpenShop(), nullptr);
    Difference shop = DrawBothWays("shop");
    EXPECT_LT(shop.mean, 0.05);
    EXPECT_LT(shop.share, 0.001);
}

}  // namespace
