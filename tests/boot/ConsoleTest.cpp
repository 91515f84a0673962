// The log console over a headless picture, driven by SDL events as a window would be: presses it
// takes never reach the game, it shows the run's first line, draws every glyph the log uses, opens
// a stack trace when its line is tapped, and loads nothing until it is drawn.
#include <SDL.h>

#include "BootTestSupport.h"
#include "boot/BootComponents.h"
#include "boot/ConsoleToScreen.h"
#include "boot/ImGuiLayer.h"
#include "engine/assets/SceneAsset.h"
#include "engine/core/StackTrace.h"
#include "engine/runtime/CoreComponents.h"
#include "engine/runtime/Display.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

using namespace boottest;

namespace {

void __attribute__((noinline)) ReportBrokenSave() {
    Log::Error("存档损坏");
}

class ConsoleTest : public BootTest {
  protected:
    void SetUp() override {
        BootTest::SetUp();
        RegisterCoreComponents();
        RegisterBootComponents();
        Assets::SetProvider(std::make_unique<FolderAssetProvider>(Assets::DefaultRoot()));
        DisplayOptions options;
        options.headless = true;
        options.drawEveryFrame = true;
        ASSERT_TRUE(display.Open(options));
    }
    void TearDown() override {
        gui.reset();
        display.Close();
        BootTest::TearDown();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) display.Frame(*engine);
    }
    ConsoleToScreen* MakeConsole(bool shown) {
        if (!gui) gui = std::make_unique<ImGuiLayer>(display, true);
        auto* c = GameObject::Create("Console")->AddComponent<ConsoleToScreen>();
        c->baseFontSize = 36;
        c->showConsole = shown;
        return c;
    }
    // A game button under the whole screen, counting its clicks.
    void MakeGameButton() {
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* go = GameObject::Create("Back", canvas);
        go->transform().SetSizeDelta({4000, 4000});
        go->AddComponent<Image>();
        go->AddComponent<Button>()->onClick.AddListener([this] { ++gameClicks; });
    }
    static void Push(uint32_t type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = static_cast<int>(x);
            e.motion.y = static_cast<int>(y);
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = static_cast<int>(x);
            e.button.y = static_cast<int>(y);
        }
        SDL_PushEvent(&e);
    }
    // A press and release at one point (GUI pixels), as one quick click between two frames.
    void Click(float x, float y) {
        Push(SDL_MOUSEBUTTONDOWN, x, y);
        Push(SDL_MOUSEBUTTONUP, x, y);
        Frames(3);
    }
    ConsoleToScreen::Layout LayoutOf(ConsoleToScreen* c) {
        c->InitStyles(450, 800);
        return c->ComputeLayout(450, 800);
    }

    Display display;
    std::unique_ptr<ImGuiLayer> gui;
    int gameClicks = 0;
};

TEST_F(ConsoleTest, PressesOnTheConsoleNeverReachTheGame) {
    MakeGameButton();
    ConsoleToScreen* console = MakeConsole(false);
    Frames(2);
    Rect log = LayoutOf(console).showButton;
    // The "Log" button lies over the game's button: it opens the console and nothing else.
    Click(log.x + log.width / 2, log.y + log.height / 2);
    EXPECT_TRUE(console->showConsole);
    EXPECT_EQ(gameClicks, 0);
    // The open console covers the screen: a press on the list stays with it, "隐藏" hides it.
    Click(225, 400);
    Rect hide = LayoutOf(console).hideButton;
    Click(hide.x + hide.width / 2, hide.y + hide.height / 2);
    EXPECT_FALSE(console->showConsole);
    EXPECT_EQ(gameClicks, 0);
    // Elsewhere the game has the press; one that starts there stays the game's when it ends on
    // the "Log" button.
    Click(225, 400);
    EXPECT_EQ(gameClicks, 1);
    Push(SDL_MOUSEBUTTONDOWN, 60, 300);
    Frames(1);
    Push(SDL_MOUSEMOTION, log.x + 5, log.y + 5);
    Push(SDL_MOUSEBUTTONUP, log.x + 5, log.y + 5);
    Frames(3);
    EXPECT_FALSE(console->showConsole);
    EXPECT_EQ(gameClicks, 2);  // released still over the game's (screen-wide) button
    // A drag that started on the console and ends on the game is the console's.
    Push(SDL_MOUSEBUTTONDOWN, log.x + 5, log.y + 5);
    Frames(1);
    Push(SDL_MOUSEMOTION, 225, 400);
    Push(SDL_MOUSEBUTTONUP, 225, 400);
    Frames(3);
    EXPECT_EQ(gameClicks, 2);
}

TEST_F(ConsoleTest, TheRunsFirstLineIsShownThoughItCameBeforeTheConsole) {
    // The first scene: Boot logs the play mode when it is created, before the console beside it
    // is enabled.
    ASSERT_TRUE(Scenes::Load("Boot"));
    ConsoleToScreen* console = nullptr;
    engine->ForEachRoot([&](GameObject* root) {
        if (!console) console = root->GetComponent<ConsoleToScreen>();
    });
    ASSERT_NE(console, nullptr);
    ASSERT_FALSE(console->logEntries().empty());
    const std::string& first = console->logEntries().front().message;
    EXPECT_NE(first.find("] 运行模式：OfflinePlayMode"), std::string::npos) << first;
    // Enabled again, it does not take the same lines twice.
    std::size_t count = console->logEntries().size();
    console->SetEnabled(false);
    console->SetEnabled(true);
    EXPECT_EQ(console->logEntries().size(), count);
}

TEST_F(ConsoleTest, EveryGlyphOfTheLoggedTextsIsInTheAtlas) {
    ConsoleToScreen* console = MakeConsole(true);
    Log::Info("视频缓存 {0}", "已清理");
    Log::Warning("鱻龘 beyond the common range");
    Frames(2);
    ASSERT_TRUE(gui->textFontLoaded());
    // A line that comes while the list is open brings its new glyphs.
    Log::Error("存档损坏：饕餮");
    Frames(2);
    std::vector<std::string> texts;
    for (auto& e : console->logEntries()) texts.push_back(e.message);
    texts.push_back("清除隐藏");
    int missing = 0;
    for (auto& t : texts) {
        for (std::size_t i = 0; i < t.size();) {
            unsigned char c = static_cast<unsigned char>(t[i]);
            int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            uint32_t cp = len == 1 ? c : (c & (0xFF >> (len + 1)));
            for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(t[i + k]) & 0x3F);
            i += static_cast<std::size_t>(len);
            if (!gui->HasGlyph(cp)) {
                ++missing;
                ADD_FAILURE() << "U+" << std::hex << cp << " of " << t;
            }
        }
    }
    EXPECT_EQ(missing, 0);
}

TEST_F(ConsoleTest, EachLevelHasItsColourAndAnErrorOpensItsStackTraceWhenTapped) {
    std::set<uint32_t> colours;
    for (LogLevel l : {LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::Exception}) {
        Color c = ConsoleToScreen::GetLogColor(l);
        colours.insert(static_cast<uint32_t>(c.r * 255) << 16 | static_cast<uint32_t>(c.g * 255) << 8 |
                       static_cast<uint32_t>(c.b * 255));
    }
    EXPECT_EQ(colours.size(), 4u);

    ConsoleToScreen* console = MakeConsole(true);
    ReportBrokenSave();
    Frames(2);
    ASSERT_EQ(console->logEntries().size(), 1u);
    const auto& entry = console->logEntries()[0];
    ASSERT_TRUE(entry.hasStackTrace());
    EXPECT_FALSE(entry.expanded);
    Rect list = LayoutOf(console).scrollView;
    Click(list.x + 40, list.y + 8);
    EXPECT_TRUE(console->logEntries()[0].expanded);
    EXPECT_NE(console->logEntries()[0].StackText().find("ReportBrokenSave"), std::string::npos)
        << console->logEntries()[0].StackText();
    Click(list.x + 40, list.y + 8);
    EXPECT_FALSE(console->logEntries()[0].expanded);
}

TEST_F(ConsoleTest, NothingOfItIsLoadedUntilItIsDrawn) {
    // Headless runs never draw it: no GUI, no font, even with a screenshot.
    {
        ImGuiLayer headless(display);
        GameObject::Create("Console")->AddComponent<ConsoleToScreen>();
        Log::Info("视频缓存");
        Frames(3);
        EXPECT_TRUE(display.SaveScreenshot((tmp.path() / "shot.png").string()));
        EXPECT_FALSE(headless.created());
        EXPECT_FALSE(headless.textFontLoaded());
    }
    // Drawn and hidden, only its "Log" button: the text font waits until the list is shown.
    ConsoleToScreen* console = MakeConsole(false);
    Frames(3);
    EXPECT_TRUE(gui->created());
    EXPECT_FALSE(gui->textFontLoaded());
    console->showConsole = true;
    Frames(1);
    EXPECT_TRUE(gui->textFontLoaded());
}

}  // namespace
