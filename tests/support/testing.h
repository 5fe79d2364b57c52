// Helpers shared by the test programs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zelmora::testing {

// The build's run directory: the game binary beside the whole data tree.
std::filesystem::path runDir();
std::filesystem::path sourceDir();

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
