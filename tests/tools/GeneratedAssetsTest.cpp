// The generated pictures and sounds: every sprite of the catalogue loads through the sprite
// loader with its listed size and slicing, every file is catalogued, and every clip the game
// plays is a 16-bit mono 22050 Hz WAV of a sensible length.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/assets/AssetProvider.h"
#include "engine/assets/Sprite.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = FOODSTALL_ASSETS_DIR;

struct Listed {
    std::string name, folder;
    int w = 0, h = 0;
    bool sliced = false;
    float border[4] = {0, 0, 0, 0};  // left, bottom, right, top
};

// Rows of the tables in assets/sprites/README.md: | `name` | folder | W x H | l, b, r, t or - | ... |
std::vector<Listed> ReadCatalogue() {
    std::ifstream in(kAssets / "sprites" / "README.md");
    std::vector<Listed> out;
    const std::regex row(R"(^\| `([^`]+)` \| ([a-z]+) \| (\d+) x (\d+) \| ([^|]*)\|)");
    const std::regex border(R"(^\s*(\d+), (\d+), (\d+), (\d+)\s*$)");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, row)) continue;
        Listed l;
        l.name = m[1];
        l.folder = m[2];
        l.w = std::stoi(m[3]);
        l.h = std::stoi(m[4]);
        std::string b = m[5];
        std::smatch bm;
        if (std::regex_match(b, bm, border)) {
            l.sliced = true;
            for (int i = 0; i < 4; ++i) l.border[i] = std::stof(bm[i + 1]);
        }
        out.push_back(l);
    }
    return out;
}

class GeneratedAssets : public ::testing::Test {
protected:
    void SetUp() override {
        Assets::SetProvider(std::make_unique<FolderAssetProvider>(kAssets));
        Sprites::ClearCache();
    }
    void TearDown() override { Sprites::ClearCache(); }
};

TEST_F(GeneratedAssets, EveryCataloguedSpriteLoadsWithItsSizeAndSlicing) {
    auto list = ReadCatalogue();
    ASSERT_FALSE(list.empty()) << "assets/sprites/README.md lists no sprites";
    for (auto& l : list) {
        SCOPED_TRACE(l.name);
        const Sprite* s = Sprites::Load(l.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->width, l.w);
        EXPECT_EQ(s->height, l.h);
        if (!l.sliced) {
            EXPECT_FALSE(s->hasBorder());
            continue;
        }
        EXPECT_EQ(s->border.x, l.border[0]);
        EXPECT_EQ(s->border.y, l.border[1]);
        EXPECT_EQ(s->border.z, l.border[2]);
        EXPECT_EQ(s->border.w, l.border[3]);
        // A nine-slice sprite needs a centre to stretch.
        EXPECT_LT(s->border.x + s->border.z, s->width);
        EXPECT_LT(s->border.y + s->border.w, s->height);
    }
}

TEST_F(GeneratedAssets, EverySpriteFileIsCataloguedOnceUnderItsFolder) {
    std::map<std::string, std::string> listed;
    for (auto& l : ReadCatalogue()) EXPECT_TRUE(listed.emplace(l.name, l.folder).second) << "listed twice: " << l.name;
    std::map<std::string, int> seen;
    for (auto& f : fs::recursive_directory_iterator(kAssets / "sprites")) {
        if (f.path().extension() != ".png") continue;
        std::string name = f.path().stem().string();
        ++seen[name];
        auto it = listed.find(name);
        ASSERT_NE(it, listed.end()) << "not in the catalogue: " << f.path();
        EXPECT_EQ(f.path().parent_path().filename().string(), it->second) << name;
        // Sprites are found by name alone, so a name must not repeat across folders.
        EXPECT_EQ(seen[name], 1) << name;
    }
    for (auto& [name, folder] : listed) EXPECT_EQ(seen.count(name), 1u) << "listed but missing: " << name;
}

// Food and customer pictures come from emoji scaled into a frame; one that touches the frame's
// edge has been cut off.
TEST_F(GeneratedAssets, FoodAndCustomerPicturesAreNotClipped) {
    for (auto& l : ReadCatalogue()) {
        if (l.folder != "foods" && l.folder != "npc") continue;
        const Sprite* s = Sprites::Load(l.name);
        ASSERT_NE(s, nullptr) << l.name;
        ASSERT_NE(s->pixels(), nullptr) << l.name;
        auto* px = static_cast<const uint8_t*>(s->pixels()->pixels);
        int pitch = s->pixels()->pitch, touching = 0;
        for (int x = 0; x < s->width; ++x)
            touching += (px[x * 4 + 3] > 8) + (px[(s->height - 1) * pitch + x * 4 + 3] > 8);
        for (int y = 0; y < s->height; ++y)
            touching += (px[y * pitch + 3] > 8) + (px[y * pitch + (s->width - 1) * 4 + 3] > 8);
        EXPECT_EQ(touching, 0) << l.name;
    }
}

TEST(GeneratedAudio, EveryClipIsMonoPcmOfASensibleLength) {
    struct Clip {
        const char* name;
        bool music;
    };
    const Clip clips[] = {
        {"main", true},          {"main1", true},      {"animal_walk", false}, {"browl_drops", false},
        {"cartoonshow", false},  {"close_window", false}, {"coinchange", false}, {"coinend", false},
        {"ding", false},         {"exchangePos", false}, {"limin1day", false},  {"lose", false},
        {"merge", false},        {"selectpanel", false}, {"showfood", false},   {"tap", false},
        {"uishow", false},       {"uishow1", false},   {"uishowslow", false},  {"win", false},
        {"wood_drops", false},
    };
    for (auto& c : clips) {
        SCOPED_TRACE(c.name);
        fs::path file = kAssets / "audio" / (std::string(c.name) + ".wav");
        ASSERT_TRUE(fs::exists(file));
        SDL_AudioSpec spec{};
        Uint8* buf = nullptr;
        Uint32 len = 0;
        ASSERT_NE(SDL_LoadWAV(file.c_str(), &spec, &buf, &len), nullptr) << SDL_GetError();
        EXPECT_EQ(spec.freq, 22050);
        EXPECT_EQ(spec.channels, 1);
        EXPECT_EQ(spec.format, AUDIO_S16LSB);
        double seconds = len / 2.0 / 22050;
        if (c.music) {
            EXPECT_GE(seconds, 15);
            EXPECT_LE(seconds, 25);
            // A looping tune ends where it starts: no click at the seam.
            auto* pcm = reinterpret_cast<const int16_t*>(buf);
            size_t n = len / 2;
            EXPECT_LT(std::abs(pcm[n - 1] - pcm[0]), 1600);
        } else {
            EXPECT_GT(seconds, 0.05);
            EXPECT_LE(seconds, 3);
        }
        SDL_FreeWAV(buf);
    }
}

}  // namespace
