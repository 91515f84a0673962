// Every committed fuzzing input, and every reproducer of a past finding, through the same entry
// points the fuzzers use: none may crash, hang or trip a sanitizer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"

namespace fs = std::filesystem;

namespace {

class FuzzCorpusTest : public ::testing::TestWithParam<Fuzz::Target> {};

TEST_P(FuzzCorpusTest, EveryInputAndReproducerIsReadSafely) {
    const Fuzz::Target& target = GetParam();
    int inputs = 0;
    for (const char* kind : {"corpus", "crashes"}) {
        const fs::path dir = fs::path(FOODSTALL_FUZZ_DATA) / kind / target.name;
        if (!fs::is_directory(dir)) continue;
        for (auto& entry : fs::directory_iterator(dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            SCOPED_TRACE(entry.path().string());
            EXPECT_EQ(target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 0) << "no corpus for " << target.name;
}

INSTANTIATE_TEST_SUITE_P(EachFuzzer, FuzzCorpusTest, ::testing::ValuesIn(Fuzz::Targets()),
                         [](const ::testing::TestParamInfo<Fuzz::Target>& info) { return std::string(info.param.name); });

}  // namespace
