#pragma once
// A text asset (tables, texts): UTF-8 without byte-order mark.
#include <string>

struct TextAsset {
    std::string name;
    std::string text;
};
