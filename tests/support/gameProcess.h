// The real game binary started in a temporary directory under the test display, for the
// tests that run the game as a player starts it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/testing.h"

namespace zelmora::testing {

// The game reads its data from the working directory: shows the directory the run directory's
// tree, except the folders the test has written itself.
inline void linkDataTree(const TempDir& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(runDir())) {
        std::string name = entry.path().filename().string();
        if (name == "zelmora" || name == "log.txt" || name == "settings.txt") continue;
        if (std::filesystem::exists(dir.path() / name)) continue;
        std::filesystem::create_symlink(entry.path(), dir.path() / name);
    }
}

// The game process, started under `timeout -k 5 N` so that a hung game cannot outlive the test.
class GameProcess {
public:
    // An empty display starts the game with no DISPLAY at all.
    explicit GameProcess(const TempDir& dir, const char* display = nullptr) : dir_(dir) {
        linkDataTree(dir_);
        pid_ = fork();
        if (pid_ == 0) {
            if (display && *display) setenv("DISPLAY", display, 1);
            if (display && !*display) unsetenv("DISPLAY");
            std::string binary = (runDir() / "zelmora").string();
            int err =
                open((dir_.path() / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, 2);
            int out = open("/dev/null", O_WRONLY);
            dup2(out, 1);
            execlp("timeout", "timeout", "-k", "5", "30", binary.c_str(), nullptr);
            _exit(127);
        }
    }
    ~GameProcess() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // Waits until the log holds `text`, or the game has ended, or 20 s have passed.
    bool waitForLog(const std::string& text) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (dir_.read("log.txt").find(text) != std::string::npos) return true;
            if (hasExited()) return dir_.read("log.txt").find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Waits for the end of the start-up log, then a little longer, so that the frame loop runs.
    // The first level reset is the last thing before the loop; before it the title music is
    // decoded, which takes a while, and keys typed then are lost.
    bool waitForFrameLoop() {
        if (!waitForLog("Smooth line width range: ") || !waitForLog("Messengers reset")) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return true;
    }

    // The exit status after SIGTERM, or -1 when the game did not end normally.
    int terminate() {
        if (!exited_) kill(pid_, SIGTERM);
        return waitForExit();
    }

    // Sends SIGTERM and waits at most `limit` for the game to end: its exit status, or -2 when
    // it still runs then (the destructor kills it).
    int terminateWithin(std::chrono::milliseconds limit) {
        if (!exited_) kill(pid_, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!hasExited()) {
            if (std::chrono::steady_clock::now() >= deadline) return -2;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

    int waitForExit() {
        if (!exited_) {
            waitpid(pid_, &status_, 0);
            exited_ = true;
        }
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

private:
    bool hasExited() {
        if (exited_) return true;
        if (waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
        return exited_;
    }

    const TempDir& dir_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool exited_ = false;
};

}  // namespace zelmora::testing
