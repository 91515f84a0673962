// The browser's call stack comes from the page's own JavaScript engine (emscripten's call stack,
// naming the wasm functions the build keeps names of); there is no libbacktrace there.
#include "engine/core/StackTrace.h"

#include <emscripten/emscripten.h>

#include <sstream>
#include <vector>

struct StackTrace::Frames {
    std::vector<std::string> lines;
};

namespace {

// Frames of the capture itself and of the log call, which every trace would begin with.
bool IsInternal(const std::string& line) {
    for (const char* part : {"StackTrace::", "Log::", "emscripten_get_callstack", "stackTrace", "jsStackTrace",
                             "_emscripten_"})
        if (line.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

StackTrace::StackTrace() = default;
StackTrace::~StackTrace() = default;

std::shared_ptr<const StackTrace> StackTrace::Capture(int skip) {
    std::shared_ptr<StackTrace> s(new StackTrace());
    s->frames_ = std::make_unique<Frames>();
    const int flags = EM_LOG_JS_STACK;
    int size = emscripten_get_callstack(flags, nullptr, 0);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) emscripten_get_callstack(flags, text.data(), size);
    std::istringstream in(text.c_str());
    bool leading = true;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        if (leading && IsInternal(line)) continue;
        leading = false;
        if (skip > 0) {
            --skip;
            continue;
        }
        s->frames_->lines.push_back(line);
    }
    return s;
}

int StackTrace::Depth() const {
    return static_cast<int>(frames_->lines.size());
}

const std::string& StackTrace::Text() const {
    if (!text_) {
        std::string out;
        for (const std::string& line : frames_->lines) {
            std::size_t start = line.find_first_not_of(" \t");
            out += "  " + line.substr(start == std::string::npos ? 0 : start) + "\n";
        }
        if (!out.empty()) out.pop_back();
        text_ = std::make_unique<std::string>(std::move(out));
    }
    return *text_;
}
