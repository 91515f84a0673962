/*
 * Exercises the asset layer from the provider that supplies bytes up to the objects the game
 * holds. The earlier tests read a folder of test data and cover caching by name, asynchronous
 * completion and scene replacement. Many of the later ones put generated PNG files into an
 * in-memory provider, to control exactly what a sprite is decoded from and when its source
 * changes. The provider and the sprite cache are shared by the whole process, so the fixture
 * resets the provider after each test and the decoding tests clear the cache themselves.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/AssetProvider.h"
#include "engine/assets/SceneAsset.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Template.h"
#include "engine/assets/TestComponents.h"
#include "engine/assets/TextAsset.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "support/LogCapture.h"

namespace {

// Lets a test run its own code inside a frame, which is needed to see what happens to requests
// made while the engine is stepping.
class Caller : public Component {
public:
    std::function<void()> onFrame;

protected:
    void OnFrame() override {
        if (onFrame) onFrame();
    }
};

// The engine is a member, so it exists before SetUp and is destroyed only after TearDown has
// removed the provider. A test may put another provider in place of the folder one.
class AssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestComponents();
        Assets::SetProvider(std::make_unique<FolderAssetProvider>(FOODSTALL_TEST_DATA "/assets"));
    }
    void TearDown() override { Assets::SetProvider(nullptr); }
    Engine engine;
};

TEST_F(AssetTest, SameNameGivesTheSameObjectAndMissingGivesNull) {
    const Template* t = Assets::Load<Template>("Badge");
    ASSERT_NE(t, nullptr);
    // Comparing pointers, not contents, shows that the second load returns the cached object.
    EXPECT_EQ(Assets::Load<Template>("Badge"), t);
    EXPECT_EQ(t->name(), "Badge");

    const TextAsset* text = Assets::Load<TextAsset>("greeting");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "hello 你好\n");  // without the byte-order mark
    EXPECT_EQ(Assets::Load<TextAsset>("greeting"), text);

    const AudioClip* clip = Assets::Load<AudioClip>("click");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->data.size(), 12u);
    EXPECT_EQ(Assets::Load<AudioClip>("click"), clip);

    // Lookups go by kind as well as name, so an existing text does not satisfy a request for a
    // template.
    EXPECT_EQ(Assets::Load<Template>("greeting"), nullptr);  // a text, not a template
    EXPECT_EQ(Assets::Load<TextAsset>("nothing"), nullptr);
    EXPECT_EQ(Assets::Load<AudioClip>("nothing"), nullptr);
    EXPECT_EQ(Assets::Load<SceneAsset>("nothing"), nullptr);
    EXPECT_EQ(Assets::Load<Sprite>("nothing"), nullptr);
}

TEST_F(AssetTest, AsyncLoadsCompleteOnALaterFrame) {
    std::vector<std::string> events;
    const Template* got = nullptr;
    bool missingDone = false;
    // Starts as a non-null marker that is never dereferenced, so the null seen later must have
    // been written by the callback.
    const TextAsset* missing = reinterpret_cast<const TextAsset*>(1);
    Assets::LoadAsync<Template>("Badge", [&](const Template* t) {
        got = t;
        events.push_back("badge@" + std::to_string(Time::frameCount()));
    });
    Assets::LoadAsync<TextAsset>("nothing", [&](const TextAsset* t) {
        missing = t;
        missingDone = true;
    });
    // Badge may be available at once, yet its callback must not run inside the call; it waits for
    // the next step, frame 1.
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(missingDone);
    engine.Step(0.02f);
    EXPECT_EQ(events, (std::vector<std::string>{"badge@1"}));
    EXPECT_EQ(got, Assets::Load<Template>("Badge"));
    EXPECT_TRUE(missingDone);
    EXPECT_EQ(missing, nullptr);

    // Asked for during a frame: done in the next one.
    Caller* c = GameObject::Create("c")->AddComponent<Caller>();
    c->onFrame = [&] {
        // Frame 1 was the step above, so the two frames run below are 2 and 3. The request made in
        // frame 2 must complete in 3, not later in the same frame.
        if (Time::frameCount() == 2)
            Assets::LoadAsync<AudioClip>("click", [&](const AudioClip*) {
                events.push_back("click@" + std::to_string(Time::frameCount()));
            });
    };
    engine.RunFrames(2, 0.02f);
    EXPECT_EQ(events, (std::vector<std::string>{"badge@1", "click@3"}));
}

TEST_F(AssetTest, LoadingASceneKeepsSurvivorsTellsListenersAndBuildsItsObjects) {
    GameObject* keep = GameObject::Create("keep");
    keep->SetSurvivesSceneLoads();
    // A Ref turns null when its object is destroyed, so these two tell the survivor from the
    // destroyed object without touching freed memory.
    Ref<GameObject> kept = keep, gone = GameObject::Create("gone");
    std::vector<std::string> unloaded;
    engine.AddSceneUnloadedListener([&](const std::string& n) { unloaded.push_back(n); });

    ASSERT_TRUE(Scenes::Load("Level"));
    EXPECT_EQ(kept.get(), keep);
    EXPECT_EQ(gone.get(), nullptr);
    // Listeners get the name of the scene that went away, not of the one being loaded.
    EXPECT_EQ(unloaded, (std::vector<std::string>{"Untitled"}));
    Scene* scene = engine.ActiveScene();
    EXPECT_EQ(scene->name(), "Level");
    // The survivor is not counted among the new scene's roots; only the two objects from the scene
    // file are.
    ASSERT_EQ(scene->roots().size(), 2u);
    GameObject* board = scene->roots()[0].get();
    GameObject* hud = scene->roots()[1].get();
    EXPECT_EQ(board->name(), "Board");
    EXPECT_NE(board->Find("Cell"), nullptr);
    EXPECT_EQ(hud->name(), "HUD");
    // A reference written in the scene file must point at the Icon built in this load, so it can
    // be resolved only once the objects exist.
    EXPECT_EQ(hud->GetComponent<Holder>()->target.get(), hud->Find("Icon"));
}

// A load must be known to work before the current scene is given up. A bad description and a
// missing file both return false and leave the old object and the active scene in place.
TEST_F(AssetTest, SceneLoadsThatCannotHappenChangeNothing) {
    GameObject* stays = GameObject::Create("stays");
    Ref<GameObject> ref = stays;
    LogCapture logs;
    EXPECT_FALSE(Scenes::Load("Broken"));
    EXPECT_TRUE(
        logs.Has(LogLevel::Error, "scenes/Broken.json: /objects/0/components/0: unknown component 'Foo'"));
    EXPECT_FALSE(Scenes::Load("Nothing"));
    bool called = false;
    // The return value is the whole answer for a missing scene: the callback is not called with
    // false, not even in a later frame.
    EXPECT_FALSE(Scenes::LoadAsync("Nothing", [&](bool) { called = true; }));
    engine.Step(0.02f);
    EXPECT_FALSE(called);
    EXPECT_EQ(ref.get(), stays);
    EXPECT_EQ(engine.ActiveScene()->name(), "Untitled");
}

TEST_F(AssetTest, AsyncSceneLoadCompletesOnALaterFrame) {
    std::vector<bool> results;
    ASSERT_TRUE(Scenes::LoadAsync("Level", [&](bool ok) { results.push_back(ok); }));
    // The old scene stays active until the step; the swap and the callback both happen there.
    EXPECT_EQ(engine.ActiveScene()->name(), "Untitled");
    engine.Step(0.02f);
    EXPECT_EQ(results, (std::vector<bool>{true}));
    EXPECT_EQ(engine.ActiveScene()->name(), "Level");
}

TEST_F(AssetTest, NotesBesideTheAssetsAreNotAssets) {
    FolderAssetProvider shipped(FOODSTALL_ASSETS_DIR);
    std::vector<std::string> names = shipped.Names(AssetKind::Template);
    // Finding a real template first shows that the listing works, so the absence of README below
    // means something.
    EXPECT_NE(std::find(names.begin(), names.end(), "Timer"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "README"), names.end());
}

// Serves assets from memory: nothing may reach for files behind the provider's back.
class MemoryProvider : public IAssetProvider {
public:
    // The key includes the kind, so a sprite and its slicing data can share one name.
    std::map<std::pair<AssetKind, std::string>, std::vector<uint8_t>> files;
    // Returns a copy of the stored bytes, or nullopt for an unknown name, so changing files later
    // does not alter what a caller already received.
    std::optional<std::vector<uint8_t>> Read(AssetKind kind, const std::string& name) override {
        auto it = files.find({kind, name});
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    bool Exists(AssetKind kind, const std::string& name) override { return files.count({kind, name}) > 0; }
    // Gives an empty list whatever files holds, so tests that list assets need the folder
    // provider.
    std::vector<std::string> Names(AssetKind) override { return {}; }
};

// A PNG file of a picture of one colour.
std::vector<uint8_t> PngOf(int w, int h, Color32 c) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, c.r, c.g, c.b, c.a));
    // Sized for the raw pixels plus 4096 bytes for the file's own structure: an 8 by 8 picture
    // gets 256 + 4096 = 4352. The unused end is cut off below.
    std::vector<uint8_t> png(w * h * 4 + 4096);
    SDL_RWops* rw = SDL_RWFromMem(png.data(), static_cast<int>(png.size()));
    // The final 0 keeps the stream open after saving, because its position is the number of bytes
    // written. That position has to be read before the stream is closed.
    IMG_SavePNG_RW(surface, rw, 0);
    png.resize(static_cast<std::size_t>(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(surface);
    return png;
}

// Reads the top left pixel through the surface's own format, so the colour compares equal whatever
// the channel order. The picture must have decoded and must use four bytes per pixel. Calling
// pixels() decodes the picture if that has not happened yet.
Color32 FirstPixel(const Sprite* s) {
    Color32 c;
    SDL_Surface* p = s->pixels();
    SDL_GetRGBA(*static_cast<const Uint32*>(p->pixels), p->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

TEST_F(AssetTest, SpriteSlicingComesThroughTheProvider) {
    std::vector<uint8_t> png = PngOf(8, 8, {0, 0, 0, 0});
    auto provider = std::make_unique<MemoryProvider>();
    provider->files[{AssetKind::Sprite, "boxed"}] = png;
    // Border and ppu arrive as a separate asset under the sprite's name. With ppu 2, the 8 by 8
    // picture has a native size of 4 by 4.
    std::string meta = R"({"border": [1, 2, 3, 4], "ppu": 2})";
    provider->files[{AssetKind::SpriteMeta, "boxed"}] = std::vector<uint8_t>(meta.begin(), meta.end());
    Assets::SetProvider(std::move(provider));

    const Sprite* s = Sprites::Load("boxed");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 8);
    EXPECT_EQ(s->border, (Vector4{1, 2, 3, 4}));
    EXPECT_EQ(s->nativeSize(), Vector2(4, 4));
}

// A run that draws nothing never decodes a picture: its size comes from the file's header, and
// the pixels, in the renderers' format, when first asked for.
TEST_F(AssetTest, SpritePixelsAreDecodedWhenFirstAskedFor) {
    // The cache outlives a single test, so it is emptied to make sure the picture comes from this
    // test's provider.
    Sprites::ClearCache();
    auto provider = std::make_unique<MemoryProvider>();
    provider->files[{AssetKind::Sprite, "red"}] = PngOf(30, 20, {250, 10, 20, 255});
    Assets::SetProvider(std::move(provider));

    const Sprite* s = Sprites::Load("red");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 30);
    EXPECT_EQ(s->height, 20);
    EXPECT_FALSE(s->decoded());
    // Asking for the texture is what triggers the decoding; loading the sprite and reading its
    // size did not.
    TextureRef t = Textures::Of(s);
    ASSERT_TRUE(t);
    EXPECT_TRUE(s->decoded());
    // The file was written from RGBA32 pixels, so this shows that decoding also converts to the
    // format the renderers use.
    EXPECT_EQ(t.pixels->format->format, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(FirstPixel(s), (Color32{250, 10, 20, 255}));
    Sprites::ClearCache();
}

// Decoding ahead: pictures loaded are decoded by workers without being asked for, and one asked
// for meanwhile is the same picture; freeing the cache while they work is safe.
TEST_F(AssetTest, SpritesDecodedAheadAreReadyWhenDrawn) {
    Sprites::ClearCache();
    auto provider = std::make_unique<MemoryProvider>();
    for (int i = 0; i < 12; ++i)
        provider->files[{AssetKind::Sprite, "tile" + std::to_string(i)}] = PngOf(64, 64, {Uint8(i * 20), 100, 50, 255});
    Assets::SetProvider(std::move(provider));
    Sprites::DecodeAhead(true);
    std::vector<const Sprite*> tiles;
    for (int i = 0; i < 12; ++i) tiles.push_back(Sprites::Load("tile" + std::to_string(i)));
    // Asks for the last tile straight away, when the workers may not have reached it; 11 * 20
    // gives the 220.
    EXPECT_EQ(FirstPixel(tiles[11]), (Color32{220, 100, 50, 255}));
    // Polls up to 500 times with 2 milliseconds between, about a second in all, and stops early
    // once every tile is decoded. Only decoded() is read here, since asking for pixels would
    // decode them on this thread and hide a worker that did nothing.
    for (int wait = 0; wait < 500 && !std::all_of(tiles.begin(), tiles.end(), [](auto* t) { return t->decoded(); }); ++wait)
        SDL_Delay(2);
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(tiles[i]->decoded()) << i;
        EXPECT_EQ(FirstPixel(tiles[i]), (Color32{Uint8(i * 20), 100, 50, 255})) << i;
    }
    // Runs 28 rounds that load a larger picture and drop it at once, to catch the moment when a
    // worker is still busy with a sprite whose cache entry is being freed.
    for (int i = 12; i < 40; ++i) {
        auto more = std::make_unique<MemoryProvider>();
        more->files[{AssetKind::Sprite, "late"}] = PngOf(256, 256, {1, 2, 3, 255});
        Assets::SetProvider(std::move(more));
        Sprites::Load("late");
        Sprites::ClearCache();
    }
    // Decoding ahead is a process-wide switch, so it is turned off for the tests that expect a
    // picture to stay undecoded.
    Sprites::DecodeAhead(false);
}

// A file whose header looks right but whose picture is broken: the sprite loads with its size,
// draws nothing, and one error line names it.
TEST_F(AssetTest, ABrokenPictureDrawsNothingAndSaysSoOnce) {
    Sprites::ClearCache();
    std::vector<uint8_t> png = PngOf(16, 16, {1, 2, 3, 255});
    // The PNG signature and header chunk take 8 + 25 = 33 bytes, so 40 keeps the size readable but
    // cuts off the picture data.
    png.resize(40);
    auto provider = std::make_unique<MemoryProvider>();
    provider->files[{AssetKind::Sprite, "broken"}] = png;
    provider->files[{AssetKind::Sprite, "garbage"}] = {1, 2, 3, 4, 5};
    Assets::SetProvider(std::move(provider));
    LogCapture log;
    const Sprite* s = Sprites::Load("broken");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 16);
    EXPECT_FALSE(Textures::Of(s));
    // The second request must remember the failure: it gives no texture again, and the error count
    // below stays at 1.
    EXPECT_FALSE(Textures::Of(s));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
    EXPECT_TRUE(log.HasPrefix(LogLevel::Error, "Sprite broken cannot be loaded: "));
    // Five bytes are too few even for the PNG signature, so no size can be read and the load
    // itself fails, unlike the cut picture above.
    EXPECT_EQ(Sprites::Load("garbage"), nullptr);
    EXPECT_TRUE(log.HasPrefix(LogLevel::Error, "Sprite garbage cannot be loaded: "));
    Sprites::ClearCache();
}

// Turns a string into the byte vector a provider serves, without a terminating zero.
std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// What was loaded before a new package became the default (the update screen's button) shows
// the new package's content; what did not change stays the very same object.
TEST_F(AssetTest, ChangedAssetsShowTheirNewContentOnceTheSourceChanged) {
    auto owned = std::make_unique<MemoryProvider>();
    // The asset layer takes ownership below, but the object itself does not move, so this pointer
    // stays usable for changing the files for as long as that provider is set.
    MemoryProvider* provider = owned.get();
    provider->files[{AssetKind::Sprite, "button"}] = PngOf(4, 2, {255, 128, 0, 255});
    provider->files[{AssetKind::Sprite, "logo"}] = PngOf(3, 3, {10, 20, 30, 255});
    provider->files[{AssetKind::Text, "caption"}] = Bytes("开张营业");
    provider->files[{AssetKind::Text, "same"}] = Bytes("unchanged");
    Assets::SetProvider(std::move(owned));

    const Sprite* button = Sprites::Load("button");
    const Sprite* logo = Sprites::Load("logo");
    const TextAsset* caption = Assets::Load<TextAsset>("caption");
    const TextAsset* same = Assets::Load<TextAsset>("same");
    ASSERT_TRUE(button && logo && caption && same);
    // The ids are copied out now because a refresh updates the sprite object in place, and its old
    // id would be gone afterwards.
    uint64_t buttonTexture = button->textureId, logoTexture = logo->textureId;
    // With no file changed the refresh reports 0, so the count of 2 below comes from the two edits
    // alone.
    EXPECT_EQ(Assets::RefreshChanged(), 0);

    // The new picture differs in width as well as colour, so both the stored size and the pixels
    // are shown to be replaced.
    provider->files[{AssetKind::Sprite, "button"}] = PngOf(6, 2, {0, 0, 255, 255});
    provider->files[{AssetKind::Text, "caption"}] = Bytes("马上开张");
    EXPECT_EQ(Assets::RefreshChanged(), 2);
    // The same sprite object, drawn from the new picture as a new texture.
    EXPECT_EQ(Sprites::Load("button"), button);
    EXPECT_EQ(button->width, 6);
    // A new id marks the picture as a different texture, so one kept under the old id is not
    // mistaken for it. The untouched logo keeps its id.
    EXPECT_NE(button->textureId, buttonTexture);
    const uint8_t* px = static_cast<const uint8_t*>(button->pixels()->pixels);
    uint32_t pixel = *reinterpret_cast<const uint32_t*>(px);
    uint8_t r, g, b, a;
    SDL_GetRGBA(pixel, button->pixels()->format, &r, &g, &b, &a);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(logo->textureId, logoTexture);
    // Texts load anew; the old object stays valid for whoever holds it.
    EXPECT_EQ(Assets::Load<TextAsset>("caption")->text, "马上开张");
    // Unlike the sprite, a changed text is not rewritten in place: the earlier pointer still reads
    // the old words, and only a new Load gives the new ones.
    EXPECT_EQ(caption->text, "开张营业");
    EXPECT_EQ(Assets::Load<TextAsset>("same"), same);
}

}  // namespace
