#include "boot/ImGuiLayer.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Fonts.h"
#include "engine/runtime/Display.h"

namespace {
ImGuiLayer* current = nullptr;
}

ImGuiLayer* ImGuiLayer::Current() {
    return current;
}

ImGuiLayer::ImGuiLayer(Display& display) : display_(display) {
    SDL_Renderer* renderer = display.renderer();
    if (!renderer) return;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    std::string font = Fonts::FilePath();
    if (!font.empty()) {
        ImFontConfig config;
        config.OversampleH = 1;
        config.OversampleV = 1;
        config.PixelSnapH = true;
        if (!io.Fonts->AddFontFromFileTTF(font.c_str(), kFontPixels, &config,
                                          io.Fonts->GetGlyphRangesChineseSimplifiedCommon()))
            Log::Warning("[ImGuiLayer] the font {0} cannot be loaded", font);
    }
    if (io.Fonts->Fonts.empty()) io.Fonts->AddFontDefault();
    if (display.window()) platform_ = ImGui_ImplSDL2_InitForSDLRenderer(display.window());
    if (!ImGui_ImplSDLRenderer_Init(renderer)) {
        if (platform_) ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        Log::Error("[ImGuiLayer] the GUI cannot draw on this renderer");
        return;
    }
    ok_ = true;
    current = this;
    overlay_ = display.AddOverlay([this](SDL_Renderer* r) { Draw(r); });
    filter_ = display.AddEventFilter([this](const SDL_Event& e) { return Filter(e); });
}

ImGuiLayer::~ImGuiLayer() {
    if (!ok_) return;
    display_.RemoveOverlay(overlay_);
    display_.RemoveEventFilter(filter_);
    ImGui_ImplSDLRenderer_Shutdown();
    if (platform_) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    if (current == this) current = nullptr;
}

int ImGuiLayer::AddPanel(std::function<void(int, int)> draw) {
    int id = nextId_++;
    panels_.emplace_back(id, std::move(draw));
    return id;
}

void ImGuiLayer::RemovePanel(int id) {
    std::erase_if(panels_, [id](auto& p) { return p.first == id; });
}

bool ImGuiLayer::Filter(const SDL_Event& e) {
    if (!platform_) return false;
    ImGui_ImplSDL2_ProcessEvent(&e);
    ImGuiIO& io = ImGui::GetIO();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_MOUSEMOTION:
            return io.WantCaptureMouse;
        default:
            return false;
    }
}

void ImGuiLayer::Draw(SDL_Renderer* renderer) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    ImGuiIO& io = ImGui::GetIO();
    ImGui_ImplSDLRenderer_NewFrame();
    if (platform_) {
        ImGui_ImplSDL2_NewFrame();
        // The window may be high-DPI: draw in the renderer's pixels.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(display_.window(), &ww, &wh);
        if (ww > 0 && wh > 0) {
            io.DisplayFramebufferScale = ImVec2(1, 1);
            float sx = static_cast<float>(w) / static_cast<float>(ww),
                  sy = static_cast<float>(h) / static_cast<float>(wh);
            io.MousePos = ImVec2(io.MousePos.x * sx, io.MousePos.y * sy);
        }
    } else {
        uint64_t now = SDL_GetTicks64();
        io.DeltaTime =
            lastTicks_ && now > lastTicks_ ? static_cast<float>(now - lastTicks_) / 1000.0f : 1.0f / 60.0f;
        lastTicks_ = now;
    }
    io.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
    ImGui::NewFrame();
    auto panels = panels_;
    for (auto& [id, draw] : panels)
        if (draw) draw(w, h);
    ImGui::Render();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}
