// The data generators of the build (tools/): a generator run twice into fresh folders writes
// the same files, byte for byte, and the same as the build put into the run directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support/testing.h"

namespace zelmora::testing {

inline std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::set<std::string> namesIn(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Runs the generator `tool` twice and compares both sets with the run directory's `folder`.
// Returns the names it wrote (empty when it could not run).
inline std::set<std::string> expectSameBytesOnEveryRun(const std::string& tool, const std::string& folder) {
    const std::filesystem::path generator = runDir().parent_path() / "tools" / tool;
    EXPECT_TRUE(std::filesystem::exists(generator)) << generator;
    if (!std::filesystem::exists(generator)) return {};
    TempDir temp;
    for (const char* dir : {"first", "second"}) {
        const std::string command =
            "\"" + generator.string() + "\" \"" + (temp.path() / dir).string() + "\"";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
    const std::set<std::string> names = namesIn(temp.path() / "first");
    EXPECT_EQ(names, namesIn(temp.path() / "second"));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string first = bytesOf(temp.path() / "first" / name);
        EXPECT_FALSE(first.empty());
        EXPECT_TRUE(first == bytesOf(temp.path() / "second" / name));
        // The build ran the same program: the run directory holds the same files.
        EXPECT_TRUE(first == bytesOf(runDir() / folder / name));
    }
    return names;
}

}  // namespace zelmora::testing
