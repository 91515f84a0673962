#pragma once
// Dear ImGui over the game's window: one context drawn through the SDL_Renderer backend as an
// overlay of the Display. Nothing of it exists until a panel first draws: the context and a small
// built-in font come with the first pass, the game's CJK font only when a panel asks for glyphs,
// and then with just the glyphs asked for (the atlas is rebuilt when new ones appear).
//
// Input: a press that lands on a panel (its hit test) belongs to the GUI until it is released,
// and none of it reaches the game; presses elsewhere go to the game only. Headless runs draw
// nothing and take no input unless drawHeadless is set (tests).
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

class Display;
union SDL_Event;
struct SDL_Renderer;

class ImGuiLayer {
  public:
    struct Panel {
        // Before each pass, outside the GUI's frame: the time to ask for glyphs.
        std::function<void()> prepare;
        std::function<void(int width, int height)> draw;
        // Whether a point (GUI pixels, origin top left) lies on the panel.
        std::function<bool(float x, float y, int width, int height)> hit;
    };

    explicit ImGuiLayer(Display& display, bool drawHeadless = false);
    ~ImGuiLayer();
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;

    static ImGuiLayer* Current();
    // There is a renderer to draw on.
    bool ok() const { return renderer_ != nullptr; }
    // The GUI's context has been made (the first pass with a panel).
    bool created() const { return created_; }
    bool textFontLoaded() const { return !fontData_.empty(); }

    int AddPanel(Panel panel);
    void RemovePanel(int id);

    // The glyphs of this UTF-8 text are drawn from the next pass on.
    void RequireGlyphs(std::string_view utf8);
    // Whether the font in use draws this character (not its replacement).
    bool HasGlyph(uint32_t codepoint) const;

    static constexpr float kFontPixels = 28;

  private:
    void Draw(SDL_Renderer* renderer);
    bool Filter(const SDL_Event& e);
    bool Create();
    void RebuildFont();
    bool Active() const;
    bool OnPanel(float x, float y) const;
    void OutputSize(int& w, int& h) const;
    void WindowToPixels(float& x, float& y) const;

    Display& display_;
    SDL_Renderer* renderer_ = nullptr;
    bool drawHeadless_ = false;
    bool created_ = false;
    int overlay_ = 0;
    int filter_ = 0;
    int nextId_ = 1;
    unsigned long long lastTicks_ = 0;
    std::vector<std::pair<int, Panel>> panels_;

    // The pointer as the GUI sees it, in GUI pixels.
    float pointerX_ = -1, pointerY_ = -1;
    bool held_ = false;
    bool pressed_ = false;  // a press since the last pass, so a quick click is not lost
    bool capturing_ = false;
    int capturedButton_ = 0;
    int64_t capturedFinger_ = -1;
    float wheel_ = 0;

    // The text font: its file's bytes, the glyphs wanted and those in the atlas.
    std::vector<unsigned char> fontData_;
    std::set<uint32_t> wanted_;
    std::set<uint32_t> built_;
    std::vector<uint16_t> ranges_;
};
