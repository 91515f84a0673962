#include "boot/ConsoleToScreen.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <fmt/format.h>

#include "boot/ImGuiLayer.h"
#include "engine/core/FieldBinder.h"
#include "engine/core/Platform.h"
#include "engine/ui/Input.h"

void ConsoleToScreen::BindFields(FieldBinder& b) {
    b.Field("overlayVisible", overlayVisible);
    b.Field("showConsole", showConsole);
    b.Field("maxLogCount", maxLogCount);
    b.Field("baseFontSize", baseFontSize);
    b.Field("screenAdaptRatio", screenAdaptRatio);
    b.Field("widthRatio", widthRatio);
    b.Field("heightRatio", heightRatio);
    b.Field("scrollSpeed", scrollSpeed);
    b.Field("scrollInertia", scrollInertia);
}

void ConsoleToScreen::OnEnable() {
    logListener_ =
        Log::AddListener([this](LogLevel level, const std::string& text) { HandleLog(text, "", level); });
    if (ImGuiLayer* layer = ImGuiLayer::Current())
        panel_ = layer->AddPanel([this](int w, int h) { DrawGui(w, h); });
}

void ConsoleToScreen::OnDisable() {
    Log::RemoveListener(logListener_);
    logListener_ = 0;
    if (ImGuiLayer* layer = ImGuiLayer::Current(); layer && panel_) layer->RemovePanel(panel_);
    panel_ = 0;
}

void ConsoleToScreen::OnFrame() {
    if (Input::GetKeyDown(KeyCode::F1)) overlayVisible = !overlayVisible;
    if (overlayVisible && showConsole && !isDragging) ApplyInertia();
}

void ConsoleToScreen::ClearLogs() {
    logEntries_.clear();
    scrollPosition = {0, 0};
}

void ConsoleToScreen::SetFontSize(int size) {
    baseFontSize = std::clamp(size, 10, 50);
    styleInitialized_ = false;
}

void ConsoleToScreen::HandleLog(const std::string& logString, const std::string& stackTrace, LogLevel type) {
    LocalDateTime now = Platform::Clock().Now();
    std::string message = fmt::format("[{:02}:{:02}:{:02}] ", now.hour, now.minute, now.second) + logString;
    if (type == LogLevel::Error && !stackTrace.empty()) message += "\n" + stackTrace;
    logEntries_.push_back({std::move(message), type});
    if (static_cast<int>(logEntries_.size()) > std::max(0, maxLogCount))
        logEntries_.erase(logEntries_.begin());
    scrollPosition.y = FLT_MAX;
}

Color ConsoleToScreen::GetLogColor(LogLevel type) {
    switch (type) {
        case LogLevel::Error:
            return Color{1, 0, 0, 1};
        case LogLevel::Warning:
            return Color{1, 0.92156863f, 0.015686275f, 1};
        default:
            return Color{1, 1, 1, 1};
    }
}

void ConsoleToScreen::InitStyles(int screenWidth, int screenHeight) {
    if (styleInitialized_ && styledWidth_ == screenWidth && styledHeight_ == screenHeight) return;
    styleInitialized_ = true;
    styledWidth_ = screenWidth;
    styledHeight_ = screenHeight;
    float scale = static_cast<float>(std::min(screenWidth, screenHeight)) / 1080.0f;
    // Halves round to even, as the default rounding mode does.
    int size = static_cast<int>(std::nearbyint(screenAdaptRatio * scale * static_cast<float>(baseFontSize)));
    adaptedFontSize = std::clamp(size, 10, 60);
}

ConsoleToScreen::Layout ConsoleToScreen::ComputeLayout(int screenWidth, int screenHeight) const {
    const float W = static_cast<float>(screenWidth), H = static_cast<float>(screenHeight);
    const float m = W * 0.01f;
    const float bh = std::max(adaptedFontSize * 2.5f, H * 0.05f);
    const float bw = std::max(adaptedFontSize * 5.0f, W * 0.15f);
    const float side = std::max(adaptedFontSize * 3.0f, W * 0.1f);
    Layout l;
    l.console = {0, 0, widthRatio * W, heightRatio * H};
    l.scrollView = {m, m, widthRatio * W - 2 * m, heightRatio * H - bh - 3 * m};
    l.clearButton = {m, heightRatio * H - bh - m, bw, bh};
    l.hideButton = {bw + 2 * m, heightRatio * H - bh - m, bw, bh};
    l.showButton = {W * 0.01f, W * 0.01f, side, side};
    return l;
}

float ConsoleToScreen::ScrollLimit() const {
    return std::max(0.0f, totalContentHeight - scrollViewRect.height);
}

void ConsoleToScreen::ClampScrollPosition() {
    scrollPosition.y = std::clamp(scrollPosition.y, 0.0f, ScrollLimit());
}

void ConsoleToScreen::HandleTouchScroll(const Pointer& p) {
    if (!p.held) {
        isDragging = false;
        return;
    }
    if (!scrollViewRect.Contains(p.position)) return;
    if (p.pressedThisFrame) {
        lastTouchPos = p.position;
        isDragging = true;
        scrollVelocity = 0;
        return;
    }
    if (!isDragging) return;
    float d = (lastTouchPos.y - p.position.y) * scrollSpeed;
    lastTouchPos = p.position;
    scrollVelocity = d;
    scrollPosition.y += d;
    ClampScrollPosition();
}

void ConsoleToScreen::ApplyInertia() {
    if (std::fabs(scrollVelocity) > 0.1f) {
        scrollPosition.y += scrollVelocity;
        scrollVelocity *= scrollInertia;
        ClampScrollPosition();
    } else {
        scrollVelocity = 0;
    }
}

namespace {

ImU32 ToImColor(Color c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

}  // namespace

void ConsoleToScreen::DrawGui(int width, int height) {
    InitStyles(width, height);
    if (!overlayVisible) return;
    Layout l = ComputeLayout(width, height);
    ImFont* font = ImGui::GetFont();
    const float fontSize = static_cast<float>(adaptedFontSize);
    const float fontScale = fontSize / std::max(1.0f, font->FontSize);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, fontSize * 0.4f);
    if (!showConsole) {
        ImGui::SetNextWindowPos(ImVec2(l.showButton.x, l.showButton.y));
        ImGui::SetNextWindowSize(ImVec2(l.showButton.width, l.showButton.height));
        ImGui::Begin("##console_show", nullptr, flags);
        ImGui::SetWindowFontScale(fontScale);
        if (ImGui::Button("Log", ImVec2(l.showButton.width, l.showButton.height))) showConsole = true;
        ImGui::End();
        ImGui::PopStyleVar(3);
        return;
    }
    ImGui::SetNextWindowPos(ImVec2(l.console.x, l.console.y));
    ImGui::SetNextWindowSize(ImVec2(l.console.width, l.console.height));
    ImGui::Begin("##console", nullptr, flags);
    ImGui::SetWindowFontScale(fontScale);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(ImVec2(l.console.x, l.console.y), ImVec2(l.console.max().x, l.console.max().y),
                        IM_COL32(12, 12, 18, 215));
    scrollViewRect = l.scrollView;
    draw->AddRectFilled(ImVec2(l.scrollView.x, l.scrollView.y),
                        ImVec2(l.scrollView.max().x, l.scrollView.max().y), IM_COL32(0, 0, 0, 120),
                        fontSize * 0.3f);

    const float wrap = std::max(10.0f, l.scrollView.width - 20);
    totalContentHeight = 0;
    std::vector<float> heights;
    heights.reserve(logEntries_.size());
    for (auto& e : logEntries_) {
        float h = font->CalcTextSizeA(fontSize, FLT_MAX, wrap, e.message.c_str()).y;
        heights.push_back(h);
        totalContentHeight += h + 2;
    }
    ClampScrollPosition();

    // Dragging on the list scrolls it; the wheel too.
    ImGuiIO& io = ImGui::GetIO();
    Pointer pointer{io.MouseDown[0], io.MouseClicked[0], Vector2{io.MousePos.x, io.MousePos.y}};
    HandleTouchScroll(pointer);
    if (io.MouseWheel != 0 && scrollViewRect.Contains(pointer.position)) {
        scrollPosition.y -= io.MouseWheel * fontSize * 3;
        ClampScrollPosition();
    }

    draw->PushClipRect(ImVec2(l.scrollView.x, l.scrollView.y),
                       ImVec2(l.scrollView.max().x, l.scrollView.max().y), true);
    float y = l.scrollView.y - scrollPosition.y;
    for (std::size_t i = 0; i < logEntries_.size(); ++i) {
        if (y + heights[i] >= l.scrollView.y && y <= l.scrollView.max().y)
            draw->AddText(font, fontSize, ImVec2(l.scrollView.x + 10, y),
                          ToImColor(GetLogColor(logEntries_[i].type)), logEntries_[i].message.c_str(),
                          nullptr, wrap);
        y += heights[i] + 2;
    }
    draw->PopClipRect();

    ImGui::SetCursorScreenPos(ImVec2(l.clearButton.x, l.clearButton.y));
    if (ImGui::Button("清除", ImVec2(l.clearButton.width, l.clearButton.height))) ClearLogs();
    ImGui::SetCursorScreenPos(ImVec2(l.hideButton.x, l.hideButton.y));
    if (ImGui::Button("隐藏", ImVec2(l.hideButton.width, l.hideButton.height))) showConsole = false;
    ImGui::End();
    ImGui::PopStyleVar(3);
}
