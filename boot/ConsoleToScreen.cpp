/*
 * Collects log records into a bounded list and draws it, or a small button in its place, as a
 * panel of the GUI layer. Records come from the log's history and then from a listener, and both
 * end in Add. Each GUI pass fixes the font size and layout, measures the lines, applies drag,
 * wheel and tap, then draws. OnFrame carries on a fling between passes, using the view rectangle
 * and content height the last pass left behind. The listener and the panel capture this, so they
 * live only from OnEnable to OnDisable.
 */
#include "boot/ConsoleToScreen.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <fmt/format.h>

#include "boot/ImGuiLayer.h"
#include "engine/core/FieldBinder.h"
#include "engine/core/Platform.h"
#include "engine/core/StackTrace.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Input.h"

namespace {

// The characters of the button captions, for PrepareGlyphs. A caption changed in the drawing code
// has to change here as well, or its glyphs are not asked for.
constexpr const char* kCaptions = "Log清除隐藏";
// Marks a line whose stack trace can be opened, and one that is open.
constexpr const char* kClosedMark = "[+] ";
constexpr const char* kOpenMark = "[-] ";

std::string Stamp(const LocalDateTime& t) {
    return fmt::format("[{:02}:{:02}:{:02}] ", t.hour, t.minute, t.second);
}

}  // namespace

bool ConsoleToScreen::LogEntry::hasStackTrace() const {
    return !stackTrace.empty() || (stack && stack->Depth() > 0);
}

// Trace text given directly wins over a captured stack, and an entry with neither yields an empty
// string.
std::string ConsoleToScreen::LogEntry::StackText() const {
    return !stackTrace.empty() ? stackTrace : stack ? stack->Text() : std::string();
}

void ConsoleToScreen::BindFields(FieldBinder& b) {
    b.Field("showConsole", showConsole);
    b.Field("maxLogCount", maxLogCount);
    b.Field("baseFontSize", baseFontSize);
    b.Field("screenAdaptRatio", screenAdaptRatio);
    b.Field("widthRatio", widthRatio);
    b.Field("heightRatio", heightRatio);
    b.Field("scrollSpeed", scrollSpeed);
    b.Field("scrollInertia", scrollInertia);
    b.Field("logButtonPosition", logButtonPosition);
}

void ConsoleToScreen::OnEnable() {
    // What was logged before (the run's first lines come before any scene is up).
    for (const LogRecord& r : Log::History())
        if (r.serial > lastSerial_) HandleRecord(r);
    logListener_ = Log::AddRecordListener([this](const LogRecord& r) { HandleRecord(r); });
    // Without a GUI layer the console still collects lines, and panel_ stays 0.
    if (ImGuiLayer* layer = ImGuiLayer::Current()) {
        ImGuiLayer::Panel panel;
        panel.prepare = [this] { PrepareGlyphs(); };
        panel.draw = [this](int w, int h) { DrawGui(w, h); };
        panel.hit = [this](float x, float y, int w, int h) { return Covers(Vector2{x, y}, w, h); };
        panel_ = layer->AddPanel(std::move(panel));
    }
}

void ConsoleToScreen::OnDisable() {
    Log::RemoveListener(logListener_);
    logListener_ = 0;
    // The layer is looked up again because it may be gone by now; a panel_ of 0 means there is
    // nothing to remove.
    if (ImGuiLayer* layer = ImGuiLayer::Current(); layer && panel_) layer->RemovePanel(panel_);
    panel_ = 0;
}

void ConsoleToScreen::OnFrame() {
    if (Input::GetKeyDown(KeyCode::F1)) ToggleConsole();
    // During a drag HandleTouchScroll moves the list itself, so inertia on top would move it
    // twice.
    if (showConsole && !isDragging) ApplyInertia();
}

void ConsoleToScreen::ClearLogs() {
    logEntries_.clear();
    scrollPosition = {0, 0};
}

void ConsoleToScreen::SetFontSize(int size) {
    baseFontSize = std::clamp(size, 10, 50);
    // Makes the next InitStyles work out the adapted size again even though the screen size is
    // unchanged.
    styleInitialized_ = false;
}

void ConsoleToScreen::ToggleExpanded(std::size_t index) {
    if (index >= logEntries_.size() || !logEntries_[index].hasStackTrace()) return;
    LogEntry& e = logEntries_[index];
    e.expanded = !e.expanded;
    // While the glyphs are not yet asked for, nothing is needed here: PrepareGlyphs includes the
    // traces of expanded entries.
    if (e.expanded && glyphsAsked_) AskGlyphs(e.StackText());
}

void ConsoleToScreen::Add(LogEntry entry) {
    // Only a shown list asks line by line; for a hidden one PrepareGlyphs asks for everything when
    // it is shown again.
    if (glyphsAsked_) AskGlyphs(entry.message);
    logEntries_.push_back(std::move(entry));
    // The oldest line makes room for the new one. A limit of 0 or below drops the new line at
    // once, leaving an empty list empty.
    if (static_cast<int>(logEntries_.size()) > std::max(0, maxLogCount))
        logEntries_.erase(logEntries_.begin());
    // Beyond any real content height; the next clamp brings it down to ScrollLimit(), the end of
    // the list.
    scrollPosition.y = FLT_MAX;
}

void ConsoleToScreen::HandleLog(const std::string& logString, const std::string& stackTrace, LogLevel type) {
    LogEntry e;
    e.message = Stamp(Platform::Clock().Now()) + logString;
    e.type = type;
    // Text traces are kept for errors and exceptions alone, so other levels get no mark and cannot
    // be opened.
    if (type == LogLevel::Error || type == LogLevel::Exception) e.stackTrace = stackTrace;
    Add(std::move(e));
}

void ConsoleToScreen::HandleRecord(const LogRecord& r) {
    // Remembers the newest serial for the history check in OnEnable. HandleLog has no serial and
    // leaves this alone.
    lastSerial_ = std::max(lastSerial_, r.serial);
    LogEntry e;
    e.message = Stamp(r.time) + r.text;
    e.type = r.level;
    e.stack = r.stack;
    Add(std::move(e));
}

Color ConsoleToScreen::GetLogColor(LogLevel type) {
    switch (type) {
        case LogLevel::Error:
            return Color{1, 0, 0, 1};
        case LogLevel::Exception:
            return Color{1, 0.4f, 0.8f, 1};
        case LogLevel::Warning:
            return Color{1, 0.92156863f, 0.015686275f, 1};
        default:
            return Color{1, 1, 1, 1};
    }
}

// Recomputes only after a change of screen size or SetFontSize. The shorter side counts against
// 1080: with base size 14 and ratio 1, a 1440 x 2560 screen gives 18.67, rounded to 19, while 540
// x 960 gives 7, raised to the minimum of 10.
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

// Relies on adaptedFontSize, so InitStyles has to run first for the same screen. With font size 14
// and both ratios 1, a 1080 x 1920 screen has a margin of 10.8 and buttons of 162 x 96; the list
// ends at y 1802.4 and the buttons start at 1813.2, one margin lower.
ConsoleToScreen::Layout ConsoleToScreen::ComputeLayout(int screenWidth, int screenHeight) const {
    const float W = static_cast<float>(screenWidth), H = static_cast<float>(screenHeight);
    const float m = W * 0.01f;
    const float bh = std::max(adaptedFontSize * 2.5f, H * 0.05f);
    const float bw = std::max(adaptedFontSize * 5.0f, W * 0.15f);
    // The button is measured on the picture the game draws (its reference resolution fitted into
    // the screen), so it keeps its place beside the game's buttons on any window shape.
    const Vector2 ref = Canvas::kDefaultReferenceResolution;
    // The smaller ratio makes the whole picture fit, and the rest is split evenly on both sides.
    // If the reference were 1080 x 1920, a 1920 x 1080 window would give a fit of 0.5625 and a
    // picture 607.5 wide starting at x 656.25.
    const float fit = std::min(W / ref.x, H / ref.y);
    const float pictureW = ref.x * fit, pictureX = (W - pictureW) / 2, pictureY = (H - ref.y * fit) / 2;
    const float side = std::max(adaptedFontSize * 3.0f, pictureW * 0.1f);
    Layout l;
    l.console = {0, 0, widthRatio * W, heightRatio * H};
    l.scrollView = {m, m, widthRatio * W - 2 * m, heightRatio * H - bh - 3 * m};
    l.clearButton = {m, heightRatio * H - bh - m, bw, bh};
    l.hideButton = {bw + 2 * m, heightRatio * H - bh - m, bw, bh};
    l.showButton = {pictureX + pictureW * logButtonPosition.x, pictureY + pictureW * logButtonPosition.y, side,
                    side};
    return l;
}

// Uses the same layout as the drawing, so the area that takes presses is the area shown. It may be
// asked before a pass has run at this size, hence the InitStyles call.
bool ConsoleToScreen::Covers(Vector2 p, int screenWidth, int screenHeight) {
    if (!isActiveAndEnabled()) return false;
    InitStyles(screenWidth, screenHeight);
    Layout l = ComputeLayout(screenWidth, screenHeight);
    return (showConsole ? l.console : l.showButton).Contains(p);
}

float ConsoleToScreen::ScrollLimit() const {
    // Content of 1000 in a view of 400 can scroll by 600. Content that fits gives 0, never a
    // negative limit, which std::clamp needs for its upper bound.
    return std::max(0.0f, totalContentHeight - scrollViewRect.height);
}

void ConsoleToScreen::ClampScrollPosition() {
    scrollPosition.y = std::clamp(scrollPosition.y, 0.0f, ScrollLimit());
}

// A drag starts only with a press inside the list. Release ends it but keeps scrollVelocity, which
// ApplyInertia then uses up as the fling.
void ConsoleToScreen::HandleTouchScroll(const Pointer& p) {
    if (!p.held) {
        isDragging = false;
        return;
    }
    // Leaving the list while held pauses the drag without ending it; coming back continues from
    // the last position seen inside.
    if (!scrollViewRect.Contains(p.position)) return;
    if (p.pressedThisFrame) {
        lastTouchPos = p.position;
        isDragging = true;
        scrollVelocity = 0;
        return;
    }
    if (!isDragging) return;
    // Moving the pointer up scrolls towards the newer lines: from y 300 to 290 at a scrollSpeed of
    // 2 is a step of 20. The step is also the velocity, so a pointer held still before release
    // leaves no fling.
    float d = (lastTouchPos.y - p.position.y) * scrollSpeed;
    lastTouchPos = p.position;
    scrollVelocity = d;
    scrollPosition.y += d;
    ClampScrollPosition();
}

// Works per frame, not per second: at an inertia of 0.95 a step of 20 is followed by 19 and then
// 18.05, and it stops once the step is no more than 0.1. scrollInertia has to stay below 1 for the
// fling to die out.
void ConsoleToScreen::ApplyInertia() {
    if (std::fabs(scrollVelocity) > 0.1f) {
        scrollPosition.y += scrollVelocity;
        scrollVelocity *= scrollInertia;
        ClampScrollPosition();
    } else {
        scrollVelocity = 0;
    }
}

void ConsoleToScreen::AskGlyphs(const std::string& text) {
    if (ImGuiLayer* layer = ImGuiLayer::Current()) layer->RequireGlyphs(text);
}

void ConsoleToScreen::PrepareGlyphs() {
    if (!showConsole) {
        glyphsAsked_ = false;  // asked for again when the list is shown
        return;
    }
    if (glyphsAsked_) return;
    // Later lines and newly opened traces now ask for their own glyphs, so the full list is walked
    // once per showing.
    glyphsAsked_ = true;
    AskGlyphs(kCaptions);
    for (auto& e : logEntries_) AskGlyphs(e.expanded ? e.message + e.StackText() : e.message);
}

namespace {

ImU32 ToImColor(Color c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;

}  // namespace

void ConsoleToScreen::DrawShowButton(const Layout& l, float fontScale) {
    ImGui::SetNextWindowPos(ImVec2(l.showButton.x, l.showButton.y));
    ImGui::SetNextWindowSize(ImVec2(l.showButton.width, l.showButton.height));
    ImGui::Begin("##console_show", nullptr, kFlags);
    ImGui::SetWindowFontScale(fontScale);
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, 0.8f);
    if (ImGui::Button("Log", ImVec2(l.showButton.width, l.showButton.height))) showConsole = true;
    ImGui::PopStyleVar();
    ImGui::End();
}

void ConsoleToScreen::DrawGui(int width, int height) {
    InitStyles(width, height);
    Layout l = ComputeLayout(width, height);
    ImFont* font = ImGui::GetFont();
    const float fontSize = static_cast<float>(adaptedFontSize);
    // Window text is scaled from the font's own size: an adapted size of 28 on a font of 14 gives
    // 2. The lower bound of 1 prevents a division by zero.
    const float fontScale = fontSize / std::max(1.0f, font->FontSize);
    // Three style values are pushed here, and both ways out of the method must pop exactly three.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, fontSize * 0.4f);
    if (!showConsole) {
        DrawShowButton(l, fontScale);
        ImGui::PopStyleVar(3);
        return;
    }
    ImGui::SetNextWindowPos(ImVec2(l.console.x, l.console.y));
    ImGui::SetNextWindowSize(ImVec2(l.console.width, l.console.height));
    ImGui::Begin("##console", nullptr, kFlags);
    ImGui::SetWindowFontScale(fontScale);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(ImVec2(l.console.x, l.console.y), ImVec2(l.console.max().x, l.console.max().y),
                        IM_COL32(12, 12, 18, 215));
    // Kept for the drag, the wheel and ScrollLimit, which also run on it between passes.
    scrollViewRect = l.scrollView;
    draw->AddRectFilled(ImVec2(l.scrollView.x, l.scrollView.y),
                        ImVec2(l.scrollView.max().x, l.scrollView.max().y), IM_COL32(0, 0, 0, 120),
                        fontSize * 0.3f);

    // Text starts 10 pixels inside the view and keeps 10 free on the right. Measuring and drawing
    // must use the same wrap width, or the heights no longer fit the lines.
    const float wrap = std::max(10.0f, l.scrollView.width - 20);
    // All lines are measured before any is drawn, because the scroll limit depends on the total.
    // Each line adds a gap of 2: heights of 20 and 40 make 64.
    totalContentHeight = 0;
    std::vector<std::string> texts;
    std::vector<float> heights;
    texts.reserve(logEntries_.size());
    heights.reserve(logEntries_.size());
    for (auto& e : logEntries_) {
        std::string text = e.message;
        if (e.hasStackTrace()) {
            std::string marked = e.expanded ? kOpenMark : kClosedMark;
            marked += text;
            text = std::move(marked);
        }
        if (e.expanded) {
            text += '\n';
            text += e.StackText();
        }
        float h = font->CalcTextSizeA(fontSize, FLT_MAX, wrap, text.c_str()).y;
        texts.push_back(std::move(text));
        heights.push_back(h);
        totalContentHeight += h + 2;
    }
    ClampScrollPosition();

    // Dragging on the list scrolls it; the wheel too; a tap on a line with a trace opens it.
    ImGuiIO& io = ImGui::GetIO();
    Pointer pointer{io.MouseDown[0], io.MouseClicked[0], Vector2{io.MousePos.x, io.MousePos.y}};
    HandleTouchScroll(pointer);
    if (io.MouseWheel != 0 && scrollViewRect.Contains(pointer.position)) {
        // One wheel step moves three font sizes, 42 pixels at size 14; a positive step goes back
        // to older lines.
        scrollPosition.y -= io.MouseWheel * fontSize * 3;
        ClampScrollPosition();
    }
    // A release counts as a tap if the pointer strayed less than half the font size from the
    // press, 7 pixels at size 14. The distance is squared, so the factor is 0.25.
    const bool tapped = io.MouseReleased[0] && io.MouseDragMaxDistanceSqr[0] < fontSize * fontSize * 0.25f;

    draw->PushClipRect(ImVec2(l.scrollView.x, l.scrollView.y),
                       ImVec2(l.scrollView.max().x, l.scrollView.max().y), true);
    entryRects_.assign(logEntries_.size(), Rect{});
    float y = l.scrollView.y - scrollPosition.y;
    // An index one past the last entry stands for no tap.
    std::size_t tappedEntry = logEntries_.size();
    for (std::size_t i = 0; i < logEntries_.size(); ++i) {
        entryRects_[i] = Rect{l.scrollView.x, y, l.scrollView.width, heights[i] + 2};
        // Lines outside the view are not drawn, but their height still moves y on for those below.
        if (y + heights[i] >= l.scrollView.y && y <= l.scrollView.max().y)
            draw->AddText(font, fontSize, ImVec2(l.scrollView.x + 10, y),
                          ToImColor(GetLogColor(logEntries_[i].type)), texts[i].c_str(), nullptr, wrap);
        // The place of the press decides, not that of the release. Lines scrolled out of view have
        // rectangles too, so the press must also lie inside the view.
        if (tapped && scrollViewRect.Contains(Vector2{io.MouseClickedPos[0].x, io.MouseClickedPos[0].y}) &&
            entryRects_[i].Contains(Vector2{io.MouseClickedPos[0].x, io.MouseClickedPos[0].y}))
            tappedEntry = i;
        y += heights[i] + 2;
    }
    draw->PopClipRect();
    // Toggled after the loop, since texts and heights were made for the old state; the next pass
    // measures the line anew.
    if (tappedEntry < logEntries_.size()) ToggleExpanded(tappedEntry);

    ImGui::SetCursorScreenPos(ImVec2(l.clearButton.x, l.clearButton.y));
    if (ImGui::Button("清除", ImVec2(l.clearButton.width, l.clearButton.height))) ClearLogs();
    ImGui::SetCursorScreenPos(ImVec2(l.hideButton.x, l.hideButton.y));
    // Takes effect in the next pass; this one still has to end its window and pop its styles.
    if (ImGui::Button("隐藏", ImVec2(l.hideButton.width, l.hideButton.height))) showConsole = false;
    ImGui::End();
    ImGui::PopStyleVar(3);
}
