#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Log lines still reach listeners; printing them is only noise unless asked for.
    const char* show = std::getenv("FOODSTALL_TEST_LOG");
    Log::SetConsoleOutput(show && *show == '1');
    return RUN_ALL_TESTS();
}
