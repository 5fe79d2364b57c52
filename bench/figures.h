// Where a benchmark program writes its figures: the game's own printing (load messages, script
// echoes, removals) goes to /dev/null from construction on, so that only the figures reach
// standard output, while the printing itself is still done and timed as in the game.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

namespace zelmora {

class Figures {
public:
    Figures() {
        std::fflush(stdout);
        int saved = dup(STDOUT_FILENO);
        int null = open("/dev/null", O_WRONLY);
        if (saved < 0 || null < 0) throw std::runtime_error("Could not set the program's own output aside");
        terminal = isatty(saved);
        dup2(null, STDOUT_FILENO);
        close(null);
        // Appending: a fresh open of a regular file would start writing over what is there.
        out.open("/proc/self/fd/" + std::to_string(saved), std::ios::app);
        close(saved);
    }

    std::ofstream out;
    bool terminal = false;
};

}  // namespace zelmora
