#pragma once
// The call stack at a point of the program: taken cheaply when an error is logged, turned into
// text (function, file and line of each frame) only when someone reads it.
#include <memory>
#include <string>

class StackTrace {
  public:
    // The stack of the caller, without the innermost skip frames (this function's own frame is
    // never included).
    static std::shared_ptr<const StackTrace> Capture(int skip = 0);
    ~StackTrace();

    // One line per frame, innermost first; resolved at the first call.
    const std::string& Text() const;
    int Depth() const;

  private:
    StackTrace();
    struct Frames;
    std::unique_ptr<Frames> frames_;
    mutable std::unique_ptr<std::string> text_;
};
