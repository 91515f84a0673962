/*
 * Checks text for well-formed UTF-8 and repairs it. Both functions walk the text with SequenceAt,
 * which accepts one sequence or tells how many bytes to replace; that is at least one, so Repair
 * moves on after each fault.
 */
#include "engine/core/Utf8.h"

namespace {

// Length of the well-formed sequence at i, or 0 with bad set to the length of the ill-formed
// part to replace (at least 1).
std::size_t SequenceAt(std::string_view s, std::size_t i, std::size_t& bad) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    bad = 1;
    if (c < 0x80) return 1;
    std::size_t n = 0;
    // Narrower bounds apply to the second byte only: the raised lo after E0 and F0 rules out
    // overlong forms, the lowered hi after F4 rules out values above U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < n; ++k) {
        if (i + k >= s.size()) {
            // A text ending in E2 82 gives bad = 2, so both bytes become one U+FFFD.
            bad = k;
            return 0;
        }
        unsigned char d = byte(i + k);
        unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
        if (d < l || d > h) {
            // The offending byte is not counted, as it may start a sequence itself: in E2 41 only
            // E2 is replaced.
            bad = k;
            return 0;
        }
    }
    return n;
}

}  // namespace

namespace Utf8 {

bool IsValid(std::string_view text) {
    std::size_t bad = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = SequenceAt(text, i, bad);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::size_t Repair(std::string& text, std::size_t* at) {
    if (IsValid(text)) return 0;
    std::string out;
    out.reserve(text.size() + 8);
    std::size_t count = 0, bad = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = SequenceAt(text, i, bad);
        if (n > 0) {
            out.append(text, i, n);
            i += n;
            continue;
        }
        if (count++ == 0 && at) *at = i;
        out += "\xEF\xBF\xBD";
        i += bad;
    }
    text = std::move(out);
    return count;
}

}  // namespace Utf8
