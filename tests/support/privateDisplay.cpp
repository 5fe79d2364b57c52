#include "support/privateDisplay.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace zelmora::testing {

namespace {

// A number nobody holds: neither a lock file nor a socket (a server killed hard leaves its socket
// behind, and a second server on that number would silently share it).
bool displayFree(int n) {
    namespace fs = std::filesystem;
    std::error_code error;
    return !fs::exists("/tmp/.X" + std::to_string(n) + "-lock", error) &&
           !fs::exists("/tmp/.X11-unix/X" + std::to_string(n), error);
}

// The first line written to `fd` within `milliseconds`, without its end; empty when the
// writer closed its end or took longer.
std::string readLine(int fd, int milliseconds) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, int(left.count())) != 1) return {};
        char c = 0;
        if (read(fd, &c, 1) != 1) return {};
        if (c == '\n') return line;
        line += c;
    }
}

// Starts Xvfb on display n; its pid, with the number it answered through `-displayfd` (empty
// when it did not answer within 10 s).
pid_t startServer(int n, std::string& answered) {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    const std::string display = ":" + std::to_string(n);
    const std::string fd = std::to_string(ends[1]);
    pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        execlp("Xvfb", "Xvfb", display.c_str(), "-noreset", "-displayfd", fd.c_str(), "-screen", "0",
               "1280x800x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    // The server writes its number and then, apart, the line end; closing the pipe between the
    // two makes its second write fail, and the server ends itself over it. So the whole line
    // is read before the pipe is closed.
    if (pid > 0) answered = readLine(ends[0], 10000);
    close(ends[0]);
    return pid;
}

}  // namespace

PrivateDisplay::PrivateDisplay() {
    const int first = 100 + int(getpid() % 700);
    for (int n = first; n < first + 50; ++n) {
        if (!displayFree(n)) continue;
        std::string answered;
        pid_t pid = startServer(n, answered);
        if (pid > 0 && !answered.empty() && kill(pid, 0) == 0) {
            pid_ = pid;
            name = ":" + answered;
            return;
        }
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    throw std::runtime_error("Could not start a private X server");
}

PrivateDisplay::~PrivateDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

}  // namespace zelmora::testing
