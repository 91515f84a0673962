#pragma once
// UTF-8 checks for text read from files: tables, saves and templates must hold text that every
// later step (drawing, saving as JSON) accepts.
#include <cstddef>
#include <string>
#include <string_view>

namespace Utf8 {

bool IsValid(std::string_view text);

// Replaces each ill-formed sequence by U+FFFD (the longest valid start of a sequence counts as
// one). Returns how many were replaced; at is set to the byte offset of the first one.
std::size_t Repair(std::string& text, std::size_t* at = nullptr);

}  // namespace Utf8
