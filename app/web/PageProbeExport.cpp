// The page's test hook: window.Module._foodstall_describe_page() returns DescribePage()'s JSON.
#include <emscripten.h>

#include <string>

#include "app/PageProbe.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* foodstall_describe_page() {
    static std::string text;
    text = DescribePage();
    return text.c_str();
}
