#pragma once
// The on-screen log console: keeps the latest logged lines with their levels (from the start of
// the run, even those logged before it was enabled) and shows them over the game (through
// ImGuiLayer), with "清除" and "隐藏" buttons and a small "Log" button that brings the list
// back; F1 does the same. Errors and exceptions carry their stack trace, shown when the line is
// tapped. The list scrolls by dragging with a fling, and jumps to the end when a line arrives.
// Presses on the console never reach the game.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"

class StackTrace;

class ConsoleToScreen : public Component {
  public:
    struct LogEntry {
        std::string message;
        LogLevel type = LogLevel::Info;
        std::string stackTrace;                   // given as text
        std::shared_ptr<const StackTrace> stack;  // or captured, resolved when first shown
        bool expanded = false;

        bool hasStackTrace() const;
        // The stack trace as shown under the line.
        std::string StackText() const;
    };
    // The layout of one GUI pass, in GUI pixels (origin top left).
    struct Layout {
        Rect console, scrollView, clearButton, hideButton, showButton;
    };
    // The pointer as the GUI sees it this frame.
    struct Pointer {
        bool held = false;
        bool pressedThisFrame = false;
        Vector2 position;  // GUI coordinates
    };

    bool showConsole = true;
    int maxLogCount = 100;
    int baseFontSize = 14;
    float screenAdaptRatio = 1;
    float widthRatio = 1;
    float heightRatio = 1;
    float scrollSpeed = 2;
    float scrollInertia = 0.95f;
    // Where the "Log" button's top left corner sits, in widths of the game's picture (the
    // letterboxed portrait area) from the picture's top left corner: a scene moves it off the
    // game's own buttons.
    Vector2 logButtonPosition{0.01f, 0.01f};

    const std::vector<LogEntry>& logEntries() const { return logEntries_; }
    Vector2 scrollPosition{0, 0};
    bool isDragging = false;
    Vector2 lastTouchPos;
    float scrollVelocity = 0;
    float totalContentHeight = 0;
    Rect scrollViewRect;
    int adaptedFontSize = 14;

    void ClearLogs();
    void ToggleConsole() { showConsole = !showConsole; }
    void SetFontSize(int size);
    // Shows or hides the stack trace under an entry.
    void ToggleExpanded(std::size_t index);

    // What the log notification calls; public so the model can be driven without a window.
    void HandleLog(const std::string& logString, const std::string& stackTrace, LogLevel type);
    static Color GetLogColor(LogLevel type);
    // Font size and layout for a screen of w x h pixels.
    void InitStyles(int screenWidth, int screenHeight);
    Layout ComputeLayout(int screenWidth, int screenHeight) const;
    // Whether a point of a w x h screen lies on what the console shows now.
    bool Covers(Vector2 guiPoint, int screenWidth, int screenHeight);
    // The frame's scrolling: a drag step while the pointer is held in the list, else the fling.
    void HandleTouchScroll(const Pointer& pointer);
    void ApplyInertia();
    void ClampScrollPosition();
    float ScrollLimit() const;

    void BindFields(FieldBinder& b) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

  private:
    void Add(LogEntry entry);
    void HandleRecord(const LogRecord& record);
    void DrawGui(int width, int height);
    void DrawShowButton(const Layout& l, float fontScale);
    void AskGlyphs(const std::string& text);
    void PrepareGlyphs();

    std::vector<LogEntry> logEntries_;
    bool styleInitialized_ = false;
    int styledWidth_ = 0, styledHeight_ = 0;
    int logListener_ = 0;
    int panel_ = 0;
    uint64_t lastSerial_ = 0;     // the newest log record taken in
    bool glyphsAsked_ = false;    // the shown texts' glyphs went to the GUI
    std::vector<Rect> entryRects_;  // of the last pass, for taps on a line
};
