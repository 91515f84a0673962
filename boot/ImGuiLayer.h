#pragma once
// Dear ImGui over the game's window (or its headless picture): one context drawn through the
// SDL_Renderer backend as an overlay of the Display, fed by the window's events. Panels draw in
// every pass; events the GUI takes (a press on a panel) do not reach the game.
#include <functional>
#include <utility>
#include <vector>

class Display;
union SDL_Event;
struct SDL_Renderer;

class ImGuiLayer {
  public:
    explicit ImGuiLayer(Display& display);
    ~ImGuiLayer();
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;

    static ImGuiLayer* Current();
    bool ok() const { return ok_; }

    // Draws into the GUI pass; gets the output size in pixels.
    int AddPanel(std::function<void(int width, int height)> draw);
    void RemovePanel(int id);

    // The simplified-Chinese glyphs of the game's font (the full range makes a huge atlas).
    static constexpr float kFontPixels = 28;

  private:
    void Draw(SDL_Renderer* renderer);
    bool Filter(const SDL_Event& e);

    Display& display_;
    bool ok_ = false;
    bool platform_ = false;
    int overlay_ = 0;
    int filter_ = 0;
    int nextId_ = 1;
    unsigned long long lastTicks_ = 0;
    std::vector<std::pair<int, std::function<void(int, int)>>> panels_;
};
