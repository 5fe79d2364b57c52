#include "support/gameProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

extern char** environ;

namespace zelmora::testing {

namespace {

// The test's environment with `changes` laid over it, as "NAME=value" strings.
std::vector<std::string> environmentWith(const Environment& changes) {
    std::map<std::string, std::string> all;
    for (char** entry = environ; *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (equals) all[std::string(*entry, size_t(equals - *entry))] = equals + 1;
    }
    for (const auto& [name, value] : changes) all[name] = value;
    std::vector<std::string> strings;
    for (const auto& [name, value] : all) strings.push_back(name + "=" + value);
    return strings;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

GameProcess::GameProcess(const TempDir& dir, const Environment& environment, int seconds) : dir_(dir) {
    linkDataTree(dir_);
    // Everything the child needs is made before the fork: between fork and exec only
    // async-signal-safe calls are allowed.
    std::vector<std::string> arguments = {"timeout", "-k", "5", std::to_string(seconds),
                                          (runDir() / "zelmora").string()};
    std::vector<std::string> variables = environmentWith(environment);
    std::vector<char*> argv = pointersTo(arguments);
    std::vector<char*> envp = pointersTo(variables);
    const std::string errorFile = (dir_.path() / "stderr.txt").string();
    pid_ = fork();
    if (pid_ == 0) {
        // A group of its own, so that the game goes with `timeout` when the test kills both.
        setpgid(0, 0);
        int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        int out = open("/dev/null", O_WRONLY);
        dup2(out, 1);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (pid_ > 0) setpgid(pid_, pid_);
}

GameProcess::~GameProcess() {
    if (pid_ > 0 && !exited_) {
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool GameProcess::waitForLog(const std::string& text) {
    auto logged = [&] { return dir_.read("log.txt").find(text) != std::string::npos; };
    waitUntil([&] { return logged() || hasExited(); }, std::chrono::seconds(20));
    return logged();
}

bool GameProcess::waitForFrameLoop() {
    if (!waitForLog("Smooth line width range: ") || !waitForLog("Messengers reset")) return false;
    // Wherever the window lies (full screen centres it), the console changes the screen.
    const std::string before = screenDigest();
    if (std::system("xdotool key grave") != 0) return false;
    std::string open = before;
    if (!waitUntil([&] { return hasExited() || (open = screenDigest()) != before; })) return false;
    if (hasExited() || std::system("xdotool key grave") != 0) return false;
    return waitUntil([&] { return !hasExited() && screenDigest() != open; });
}

int GameProcess::terminate() {
    if (!exited_) kill(pid_, SIGTERM);
    return waitForExit();
}

int GameProcess::terminateWithin(std::chrono::milliseconds limit) {
    if (!exited_) kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!hasExited()) {
        if (std::chrono::steady_clock::now() >= deadline) return -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

int GameProcess::waitForExit() {
    if (!exited_) {
        waitpid(pid_, &status_, 0);
        exited_ = true;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

pid_t GameProcess::gamePid() const {
    if (pid_ <= 0) return -1;
    std::ifstream children("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children");
    pid_t child = -1;
    return children >> child ? child : -1;
}

double GameProcess::residentMiB() const {
    const pid_t game = gamePid();
    if (game <= 0) return -1;
    std::ifstream status("/proc/" + std::to_string(game) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

bool GameProcess::hasExited() {
    if (exited_) return true;
    if (waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    return exited_;
}

void linkDataTree(const TempDir& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(runDir())) {
        std::string name = entry.path().filename().string();
        if (name == "zelmora" || name == "log.txt" || name == "settings.txt") continue;
        if (std::filesystem::exists(dir.path() / name)) continue;
        std::filesystem::create_symlink(entry.path(), dir.path() / name);
    }
}

namespace {

// The first line that `command` prints, without its line end; empty when it printed nothing.
std::string outputOf(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string line;
    for (int c; (c = std::fgetc(pipe)) != EOF && c != '\n';) line += char(c);
    pclose(pipe);
    return line;
}

}  // namespace

int screenRedAt(int x, int y) {
    const std::string red = outputOf("import -window root -crop 1x1+" + std::to_string(x) + "+" +
                                     std::to_string(y) + " -format '%[fx:int(255*r+0.5)]' info:");
    return red.empty() ? -1 : std::atoi(red.c_str());
}

std::string screenDigest() { return outputOf("import -window root rgb:- | md5sum"); }

void waitForFrames(int changes, std::chrono::milliseconds atLeast, std::chrono::milliseconds quiet) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    std::string last = screenDigest();
    auto stillSince = start;
    for (int seen = 0;;) {
        const auto now = clock::now();
        if (now - start >= atLeast && (seen >= changes || now - stillSince >= quiet)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::string digest = screenDigest();
        if (digest != last) {
            last = std::move(digest);
            stillSince = clock::now();
            ++seen;
        }
    }
}

}  // namespace zelmora::testing
