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

}  // namespace zelmora
