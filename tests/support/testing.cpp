/*
 * Gives the test programs their shared footing: paths and font names that the build supplies as
 * macros, a scratch directory, shell commands, polling, and guards for the environment and
 * standard output. The guards change state that belongs to the whole process in their constructors
 * and put it back in their destructors, so overlapping ones have to end in the reverse order of
 * their creation.
 */
#include "support/testing.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#ifdef __SANITIZE_ADDRESS__
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace zelmora::testing {

size_t heapInUseBytes() {
#ifdef __SANITIZE_ADDRESS__
    return __sanitizer_get_current_allocated_bytes();
#else
    // mallinfo2 has size_t fields, so the counts do not wrap at 2 GiB as the int fields of
    // mallinfo do. uordblks leaves out blocks mapped on their own, hence the sum.
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
#endif
}

std::filesystem::path runDir() { return ZELMORA_RUN_DIR; }
std::filesystem::path sourceDir() { return ZELMORA_SOURCE_DIR; }

std::vector<std::string> gameFontNames() {
    std::vector<std::string> names;
    std::istringstream list(ZELMORA_GAME_FONTS);
    for (std::string name; std::getline(list, name, '|');) names.push_back(name);
    return names;
}

std::string sansFont() { return ZELMORA_SANS_FONT; }
std::string monoFont() { return ZELMORA_MONO_FONT; }

std::vector<std::vector<std::string>> readWords(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::vector<std::string>> all;
    for (std::string line; std::getline(in, line);) {
        // Without a "#", find gives npos and substr keeps the whole line. A file that cannot be
        // opened yields an empty list, not an error.
        std::istringstream words(line.substr(0, line.find('#')));
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (!w.empty()) all.push_back(w);
    }
    return all;
}

TempDir::TempDir() {
    // mkdtemp overwrites the six X's in place, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "zelmora-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (!made) throw std::runtime_error("mkdtemp failed");
    path_ = made;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
    // The error_code overloads keep the destructor from throwing. The old working directory comes
    // back first, so the process is not left standing in a deleted one.
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& text) const {
    std::filesystem::path file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Call it once per object: making a link that already exists throws. The destructor's remove_all
// deletes the links, not the folders they point to.
void TempDir::linkViewData() const {
    for (const char* folder : {"fonts", "shaders"})
        std::filesystem::create_directory_symlink(runDir() / folder, path_ / folder);
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

CommandOutcome runToEnd(const std::string& command) {
    CommandOutcome outcome;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return outcome;
    // Reading to the end before pclose keeps the command from blocking on a full pipe.
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) outcome.output.append(buffer, n);
    const int raw = pclose(pipe);
    if (raw != -1 && WIFEXITED(raw)) outcome.status = WEXITSTATUS(raw);
    return outcome;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is asked before the clock, so even a zero limit tests it once.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

ScopedEnvironment::ScopedEnvironment(std::string name, const std::string& value)
    : name_(std::move(name)) {
    // Copied before setenv, which may invalidate the pointer from getenv. An empty optional means
    // the variable was not set, which differs from set but empty.
    if (const char* old = std::getenv(name_.c_str())) previous_ = old;
    setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment() {
    if (previous_) {
        setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

CaptureStdout::CaptureStdout() {
    ::testing::internal::CaptureStdout();
    active_ = true;
}

CaptureStdout::~CaptureStdout() {
    // Without a take(), the capture still has to end here, as GoogleTest allows one at a time; the
    // text is dropped.
    if (active_) ::testing::internal::GetCapturedStdout();
}

std::string CaptureStdout::take() {
    // Cleared so that the destructor does not end the capture a second time.
    active_ = false;
    return ::testing::internal::GetCapturedStdout();
}

}  // namespace zelmora::testing
