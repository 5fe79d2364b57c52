// Shared by the fuzz targets: a private working directory, so that targets which read files
// by name (meshes, scripts, settings) see only what the input put there.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/log.h"

namespace zelmora::fuzzing {

inline void enterScratchDirectory() {
    static bool entered = false;
    if (entered) return;
    entered = true;
    std::string pattern = (std::filesystem::temp_directory_path() / "zelmora-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    std::filesystem::current_path(pattern);
}

inline void writeFile(const std::string& name, const std::string& text) {
    std::filesystem::path path(name);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Splits one fuzz input into two texts at the first NUL byte.
inline std::pair<std::string, std::string> splitInput(const uint8_t* data, size_t size) {
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t cut = all.find('\0');
    if (cut == std::string::npos) return {all, ""};
    return {all.substr(0, cut), all.substr(cut + 1)};
}

}  // namespace zelmora::fuzzing

namespace zelmora::fuzzing {

// The scratch directory with the build's data tree linked in (aircraft, meshes, scripts), so
// fuzzed commands reach real types and meshes.
inline void enterScratchDirectoryWithData() {
    enterScratchDirectory();
    static bool linked = false;
    if (linked) return;
    linked = true;
    const std::filesystem::path run(ZELMORA_RUN_DIR);
    std::error_code ec;
    for (const char* folder : {"aircraft", "meshes", "graphics", "shaders", "fonts"})
        if (std::filesystem::exists(run / folder))
            std::filesystem::create_directory_symlink(run / folder, folder, ec);
    // The scripts folder is our own, so a fuzzed script can sit beside the real ones.
    std::filesystem::create_directory("scripts", ec);
    if (std::filesystem::exists(run / "scripts"))
        for (const auto& entry : std::filesystem::directory_iterator(run / "scripts"))
            std::filesystem::create_symlink(entry.path(), "scripts" / entry.path().filename(), ec);
}

}  // namespace zelmora::fuzzing
