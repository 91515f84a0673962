/*
 * Captures call stacks with Boost.Stacktrace and turns them into text on demand. Capture stores
 * only the raw frames; the first Text call looks up names and source lines and keeps the result
 * for later calls. Text leaves out the leading frames of capture and logging, while Depth counts
 * them too.
 */
#include "engine/core/StackTrace.h"

#define BOOST_STACKTRACE_LINK
#include <boost/stacktrace.hpp>

struct StackTrace::Frames {
    boost::stacktrace::stacktrace trace;
    explicit Frames(std::size_t skip) : trace(skip, static_cast<std::size_t>(-1)) {}
};

namespace {

// Frames of the capture itself and of the log call, which every trace would begin with.
bool IsInternal(const std::string& name) {
    for (const char* prefix : {"StackTrace::", "Log::", "boost::", "std::"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

}  // namespace

StackTrace::StackTrace() = default;
StackTrace::~StackTrace() = default;

std::shared_ptr<const StackTrace> StackTrace::Capture(int skip) {
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<StackTrace> s(new StackTrace());
    s->frames_ = std::make_unique<Frames>(static_cast<std::size_t>(skip < 0 ? 0 : skip));
    return s;
}

int StackTrace::Depth() const {
    return static_cast<int>(frames_->trace.size());
}

const std::string& StackTrace::Text() const {
    if (!text_) {
        std::string out;
        bool leading = true;
        for (const boost::stacktrace::frame& f : frames_->trace) {
            std::string name = f.name();
            // Only the leading run is dropped; a "std::" frame further out, such as a callback's
            // wrapper, stays in the text.
            if (leading && IsInternal(name)) continue;
            leading = false;
            std::string file = f.source_file();
            out += "  at " + (name.empty() ? std::string("??") : name);
            if (!file.empty()) out += " (" + file + ":" + std::to_string(f.source_line()) + ")";
            out += "\n";
        }
        if (!out.empty()) out.pop_back();
        text_ = std::make_unique<std::string>(std::move(out));
    }
    return *text_;
}
