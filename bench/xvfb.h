// A benchmark with a window needs an X display: without one it starts itself again under xvfb-run.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

// Returns only when there is a display; the program's name goes in front of a failure.
inline void EnsureDisplay(int argc, char** argv, const char* program) {
    if (std::getenv("DISPLAY")) return;
    std::vector<char*> again{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                             const_cast<char*>("-screen 0 1280x720x24")};
    for (int i = 0; i < argc; ++i)
        again.push_back(argv[i]);
    again.push_back(nullptr);
    execvp("xvfb-run", again.data());
    std::fprintf(stderr, "%s: xvfb-run: ", program);
    std::perror(nullptr);
    std::exit(1);
}

} // namespace bench
