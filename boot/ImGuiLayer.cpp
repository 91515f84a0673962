/*
 * Draws the registered panels with Dear ImGui as a Display overlay and decides for each input
 * event whether the GUI or the game gets it. Filter() runs between passes and gathers pointer,
 * button and wheel state; Draw() hands that state to ImGui once per pass and resets the parts that
 * count since the last pass. Within a pass the order matters: panels prepare and ask for glyphs,
 * the font atlas is rebuilt if needed, and then the ImGui frame begins.
 */
#include "boot/ImGuiLayer.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cfloat>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/render/Fonts.h"
#include "engine/runtime/Display.h"

namespace {

// The layer most recently built with a renderer. The destructor clears it only if it still points
// to itself, so destroying an older layer leaves a newer one current.
ImGuiLayer* current = nullptr;

// The code points of UTF-8 text; broken sequences are skipped.
template <class F>
void ForEachCodepoint(std::string_view s, F&& f) {
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The number of continuation bytes, from the lead byte's high bits: 0xE4 >> 4 is 14, so
        // two follow. A stray continuation byte such as 0x80 fits no pattern and gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A sequence cut off by the end of the text is skipped too: with size 3, i 1 and extra 2,
        // 1 + 2 >= 3 holds. For a single byte the limit is raised by one, so the last character
        // passes.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size() + (extra == 0)) {
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three extra
        // bytes. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        bool good = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) good = false;
            cp = (cp << 6) | (n & 0x3F);
        }
        // After a broken sequence only the lead byte is passed over, so a good character right
        // behind it is still found.
        i += good ? static_cast<std::size_t>(extra) + 1 : 1;
        if (good) f(cp);
    }
}

}  // namespace

ImGuiLayer* ImGuiLayer::Current() {
    return current;
}

ImGuiLayer::ImGuiLayer(Display& display, bool drawHeadless)
    : display_(display), renderer_(display.renderer()), drawHeadless_(drawHeadless) {
    if (!renderer_) return;
    current = this;
    overlay_ = display.AddOverlay([this](SDL_Renderer* r) { Draw(r); });
    filter_ = display.AddEventFilter([this](const SDL_Event& e) { return Filter(e); });
}

ImGuiLayer::~ImGuiLayer() {
    if (!renderer_) return;
    display_.RemoveOverlay(overlay_);
    display_.RemoveEventFilter(filter_);
    if (created_) {
        // The backend goes before the context, because its shutdown still works on the current
        // ImGui context.
        ImGui_ImplSDLRenderer_Shutdown();
        ImGui::DestroyContext();
    }
    if (current == this) current = nullptr;
}

int ImGuiLayer::AddPanel(Panel panel) {
    int id = nextId_++;
    panels_.emplace_back(id, std::move(panel));
    return id;
}

void ImGuiLayer::RemovePanel(int id) {
    std::erase_if(panels_, [id](auto& p) { return p.first == id; });
}

void ImGuiLayer::RequireGlyphs(std::string_view utf8) {
    ForEachCodepoint(utf8, [this](uint32_t cp) {
        // Control characters need no glyph, and code points above 0xFFFF do not fit the 16-bit
        // ranges handed to the atlas.
        if (cp >= 0x20 && cp <= 0xFFFF) wanted_.insert(cp);
    });
    if (wanted_.empty()) wanted_.insert('?');  // asking at all means the text font is wanted
}

bool ImGuiLayer::HasGlyph(uint32_t codepoint) const {
    // Without the upper limit the cast would cut the value: 0x1F600 would be looked up as 0xF600.
    if (!created_ || codepoint > 0xFFFF) return false;
    ImFont* font = ImGui::GetIO().Fonts->Fonts.empty() ? nullptr : ImGui::GetIO().Fonts->Fonts[0];
    return font && font->FindGlyphNoFallback(static_cast<ImWchar>(codepoint)) != nullptr;
}

// The common gate of Draw() and Filter(): while it is false nothing is drawn and events pass on to
// the game.
bool ImGuiLayer::Active() const {
    return renderer_ && !panels_.empty() && (display_.window() || drawHeadless_);
}

void ImGuiLayer::OutputSize(int& w, int& h) const {
    w = h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
}

// Mouse events count in window units, which differ from output pixels on high-density screens: in
// a window 800 wide with an output of 1600, x = 100 becomes 200.
void ImGuiLayer::WindowToPixels(float& x, float& y) const {
    SDL_Window* window = display_.window();
    if (!window) return;  // headless: events come in picture pixels
    int ww = 0, wh = 0, w = 0, h = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    OutputSize(w, h);
    if (ww > 0 && wh > 0) {
        x *= static_cast<float>(w) / static_cast<float>(ww);
        y *= static_cast<float>(h) / static_cast<float>(wh);
    }
}

bool ImGuiLayer::OnPanel(float x, float y) const {
    int w = 0, h = 0;
    OutputSize(w, h);
    for (auto& [id, p] : panels_)
        if (p.hit && p.hit(x, y, w, h)) return true;
    return false;
}

// Returns true when the event belongs to the GUI and must not reach the game.
bool ImGuiLayer::Filter(const SDL_Event& e) {
    if (!Active()) return false;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION: {
            // Touches come as finger events; their mouse copies are not the GUI's business.
            uint32_t which = e.type == SDL_MOUSEMOTION ? e.motion.which : e.button.which;
            // While a finger is captured its mouse copy is withheld as well; otherwise the copy
            // passes on.
            if (which == SDL_TOUCH_MOUSEID) return capturedFinger_ >= 0;
            float x = static_cast<float>(e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x);
            float y = static_cast<float>(e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y);
            WindowToPixels(x, y);
            // Stored even off the panels, since hovering and the wheel's hit test use the last
            // known position.
            pointerX_ = x;
            pointerY_ = y;
            if (e.type == SDL_MOUSEMOTION) return capturing_;
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                if (capturing_) return true;  // a second button during a press on a panel
                if (!OnPanel(x, y)) return false;
                capturing_ = true;
                capturedButton_ = e.button.button;
                // Other buttons are captured so the game does not see them, but ImGui gets just
                // the left one.
                held_ = pressed_ = e.button.button == SDL_BUTTON_LEFT;
                return true;
            }
            if (!capturing_) return false;
            // The press ends with the button that began it. If left began it, a right click
            // meanwhile is swallowed and the capture goes on until left is released.
            if (e.button.button == capturedButton_) {
                capturing_ = false;
                held_ = false;
            }
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID || !OnPanel(pointerX_, pointerY_)) return false;
            // A flipped wheel reports the opposite sign, so it is turned back; several events
            // before a pass add up.
            wheel_ += e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger events made from the mouse are left alone, as the mouse cases above handle
            // the real ones.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
            int w = 0, h = 0;
            OutputSize(w, h);
            // Finger positions are fractions of the window: 0.5 on an output 1280 wide is pixel
            // 640.
            float x = e.tfinger.x * static_cast<float>(w), y = e.tfinger.y * static_cast<float>(h);
            if (e.type == SDL_FINGERDOWN) {
                // While one finger is captured, another finger's press is withheld from the game;
                // a press off the panels, or during a captured mouse press, goes to the game.
                if (capturedFinger_ >= 0 || capturing_ || !OnPanel(x, y)) return capturedFinger_ >= 0;
                capturedFinger_ = e.tfinger.fingerId;
                held_ = pressed_ = true;
            } else if (e.tfinger.fingerId != capturedFinger_) {
                return false;
            } else if (e.type == SDL_FINGERUP) {
                capturedFinger_ = -1;
                held_ = false;
            }
            pointerX_ = x;
            pointerY_ = y;
            return true;
        }
        default:
            return false;
    }
}

bool ImGuiLayer::Create() {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // With null names ImGui writes no settings or log file.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    // The small built-in font draws Latin captions until a panel asks for other glyphs.
    io.Fonts->AddFontDefault();
    if (!ImGui_ImplSDLRenderer_Init(renderer_)) {
        ImGui::DestroyContext();
        Log::Error("[ImGuiLayer] the GUI cannot draw on this renderer");
        renderer_ = nullptr;
        return false;
    }
    created_ = true;
    return true;
}

void ImGuiLayer::RebuildFont() {
    // std::includes needs sorted ranges, which std::set gives. With B already built, wanting A and
    // B rebuilds; wanting B alone does not.
    if (wanted_.empty() || std::includes(built_.begin(), built_.end(), wanted_.begin(), wanted_.end())) return;
    if (fontData_.empty()) {
        std::string path = Fonts::FilePath();
        auto bytes = path.empty() ? std::nullopt : Files::ReadFile(path);
        if (!bytes || bytes->empty()) {
            if (built_.empty()) Log::Warning("[ImGuiLayer] the font {0} cannot be loaded", path);
            // The same set is not tried again on each pass, but a glyph outside it leads to
            // another attempt at the file.
            built_ = wanted_;  // do not try again for these
            return;
        }
        fontData_ = std::move(*bytes);
    }
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(atlas->GetGlyphRangesDefault());
    for (uint32_t cp : wanted_) builder.AddChar(static_cast<ImWchar>(cp));
    ImVector<ImWchar> ranges;
    builder.BuildRanges(&ranges);
    // The atlas keeps a pointer to the ranges until it is built, so they are copied to a member
    // instead of staying in the builder's output.
    ranges_.assign(ranges.begin(), ranges.end());
    atlas->Clear();
    ImFontConfig config;
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    config.FontDataOwnedByAtlas = false;  // the bytes are ours, kept for the next rebuild
    if (!atlas->AddFontFromMemoryTTF(fontData_.data(), static_cast<int>(fontData_.size()), kFontPixels,
                                     &config, reinterpret_cast<const ImWchar*>(ranges_.data()))) {
        Log::Warning("[ImGuiLayer] the font cannot be read");
        // Falls back to the built-in font, so the atlas is never built empty; wanted glyphs that
        // font lacks stay missing.
        atlas->Clear();
        atlas->AddFontDefault();
    }
    atlas->Build();
    // The renderer's texture still holds the old atlas, so it is replaced to match the new glyph
    // positions.
    ImGui_ImplSDLRenderer_DestroyFontsTexture();
    ImGui_ImplSDLRenderer_CreateFontsTexture();
    built_ = wanted_;
}

void ImGuiLayer::Draw(SDL_Renderer* renderer) {
    if (!Active()) return;
    if (!created_ && !Create()) return;
    // A copy, so a panel may add or remove panels from its callbacks; the change shows from the
    // next pass.
    auto panels = panels_;
    for (auto& [id, p] : panels)
        if (p.prepare) p.prepare();
    // Must come before NewFrame(): ImGui locks the atlas during a frame.
    RebuildFont();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    ImGuiIO& io = ImGui::GetIO();
    ImGui_ImplSDLRenderer_NewFrame();
    uint64_t now = SDL_GetTicks64();
    // ImGui needs a time step above zero, so the first pass, or two passes in the same
    // millisecond, count as 1/60 s; 20 ms gives 0.02.
    io.DeltaTime =
        lastTicks_ && now > lastTicks_ ? static_cast<float>(now - lastTicks_) / 1000.0f : 1.0f / 60.0f;
    lastTicks_ = now;
    io.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    // ImGui's own mark for no mouse, used until a first pointer event arrives.
    io.MousePos = pointerX_ < 0 ? ImVec2(-FLT_MAX, -FLT_MAX) : ImVec2(pointerX_, pointerY_);
    // A click pressed and released between two passes is shown as down in this pass and as up in
    // the next.
    io.MouseDown[0] = held_ || pressed_;
    pressed_ = false;
    io.MouseWheel = wheel_;
    wheel_ = 0;
    ImGui::NewFrame();
    for (auto& [id, p] : panels)
        if (p.draw) p.draw(w, h);
    ImGui::Render();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}
