#pragma once
// Running the built programs from tests: a shell command with its output, and the argument and
// environment lists that posix_spawn takes.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace process {

struct Result {
    int status = -1;     // the exit status, -1 when it did not exit by itself
    std::string output;  // standard output and standard error
};

inline Result Shell(const std::string& command) {
    Result run;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return run;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) run.output.append(buf, n);
    int raw = pclose(p);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// The game's environment for a run without a screen or sound: these settings and `extra`, then
// this process's own variables except those they set.
inline std::vector<std::string> HeadlessEnvironment(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
    env.insert(env.end(), extra.begin(), extra.end());
    const std::size_t own = env.size();
    for (char** e = environ; *e; ++e) {
        std::string s(*e);
        std::string name = s.substr(0, s.find('=') + 1);
        if (std::none_of(env.begin(), env.begin() + own,
                         [&](const std::string& o) { return o.compare(0, o.find('=') + 1, name) == 0; }))
            env.push_back(s);
    }
    return env;
}

// A null-terminated list of pointers into `strings`, which must outlive it.
inline std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace process
