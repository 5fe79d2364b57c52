// A working directory for a benchmark that plays the real game: it shows the run directory's
// data tree through links, with a "settings.txt" and scripts of its own, so that nothing of the
// run directory is changed. The process works in it while it exists.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

namespace zelmora {

class PlayDirectory {
public:
    // `scripts` maps script names to their text.
    PlayDirectory(const std::filesystem::path& runDir, const std::string& settings,
                  const std::map<std::string, std::string>& scripts = {}) {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "zelmora-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("Could not make a temporary directory");
        path = pattern;
        for (const auto& entry : fs::directory_iterator(runDir)) {
            std::string name = entry.path().filename().string();
            if (name == "zelmora" || name == "log.txt" || name == "settings.txt" || name == "scripts") continue;
            fs::create_symlink(entry.path(), path / name);
        }
        fs::create_directory(path / "scripts");
        for (const auto& entry : fs::directory_iterator(runDir / "scripts"))
            fs::create_symlink(entry.path(), path / "scripts" / entry.path().filename());
        for (const auto& [name, text] : scripts) write(path / "scripts" / (name + ".txt"), text);
        write(path / "settings.txt", settings);
        previous = fs::current_path();
        fs::current_path(path);
    }
    ~PlayDirectory() {
        std::error_code error;
        std::filesystem::current_path(previous, error);
        std::filesystem::remove_all(path, error);
    }
    PlayDirectory(const PlayDirectory&) = delete;
    PlayDirectory& operator=(const PlayDirectory&) = delete;

    std::filesystem::path path;

private:
    static void write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream out(file);
        out << text;
    }
    std::filesystem::path previous;
};

// The frames to measure: "--frames=N" among the arguments, else `defaultFrames`. The Google
// Benchmark flags that make bench hands every program mean nothing to a played game.
inline int framesArgument(int argc, char** argv, int defaultFrames) {
    int frames = defaultFrames;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--frames=", 0) == 0) frames = std::max(1, std::atoi(arg.c_str() + 9));
    }
    return frames;
}

// The main of a benchmark that plays the game: an error that escapes is told and fails it.
inline int playedBenchmarkMain(int (*run)(int, char**), int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return 1;
}

}  // namespace zelmora
