#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Summary.h"
#include "engine/Log.h"
#include "engine/Platform.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "foodstall: %s\nTry 'foodstall --help'.\n", parsed.error.c_str());
        return 2;
    }
    const CommandLine& cl = parsed.options;
    if (cl.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (cl.version) {
        std::printf("foodstall %s\n", FOODSTALL_VERSION);
        return 0;
    }
    if (!cl.dataDir.empty()) Platform::SetDataDirectory(cl.dataDir);
    if (cl.seed) Platform::SeedRandom(*cl.seed);
    return PrintSummary();
}
