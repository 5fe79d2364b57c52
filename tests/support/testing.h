// Helpers shared by the test programs.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelmora::testing {

// The build's run directory: the game binary beside the whole data tree.
std::filesystem::path runDir();
std::filesystem::path sourceDir();

// The font files that the build knows (tools/fonts.cmake): the names of the game's fonts in the
// run directory's "fonts/", and the full paths of the plain faces that tests set text in.
std::vector<std::string> gameFontNames();
std::string sansFont();
std::string monoFont();

// The blank-separated words of each line of a data file, with "#" comments cut away and empty
// lines left out (aircraft files, scripts).
std::vector<std::vector<std::string>> readWords(const std::filesystem::path& file);

// A fresh temporary directory that becomes the working directory for the object's lifetime.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes a file relative to the directory, creating parent folders.
    void write(const std::string& name, const std::string& text) const;
    std::string read(const std::string& name) const;
    // Links the run directory's fonts and shaders in: what the game's view loads at start-up.
    void linkViewData() const;

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// Asks `condition` every few milliseconds until it holds or `limit` has passed; returns whether
// it held. Tests wait for what they need to see this way, never for a fixed time.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

// Bytes the allocator has handed out and not yet had back, large blocks mapped on their own
// included; under the address checker, its own allocator's count.
size_t heapInUseBytes();

// A shell command run to its end: its exit status (-1 when a signal ended it or it could not
// start) and everything it wrote, standard error included.
struct CommandOutcome {
    int status = -1;
    std::string output;
};
CommandOutcome runToEnd(const std::string& command);

// Sets an environment variable for the object's lifetime, then puts back the value it had (or
// unsets it), so that no test leaves it behind for the tests after it in the same program.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::string& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// Captures everything written to standard output between construction and take().
class CaptureStdout {
public:
    CaptureStdout();
    ~CaptureStdout();
    std::string take();

private:
    bool active_ = false;
};

}  // namespace zelmora::testing
