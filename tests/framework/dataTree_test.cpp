// The build lays out the data tree and the generators' sets in the run directory through
// tools/layOut.cmake: a file gone from the source goes from the run directory too, and only
// what the source brought there is ever removed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/testing.h"

namespace zelmora {
namespace {

namespace fs = std::filesystem;

class DataTree : public ::testing::Test {
protected:
    // Lays out "source" into "run", as the build does.
    void layOut() {
        const std::string command = std::string("\"") + ZELMORA_CMAKE_COMMAND + "\" -DFROM=" +
                                    (dir.path() / "source").string() +
                                    " -DTO=" + (dir.path() / "run").string() +
                                    " -DMANIFEST=" + (dir.path() / "manifest").string() + " -P " +
                                    (testing::sourceDir() / "tools" / "layOut.cmake").string() +
                                    " > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    bool inRun(const std::string& name) const { return fs::exists(dir.path() / "run" / name); }

    testing::TempDir dir;
};

TEST_F(DataTree, FilesGoneFromTheSourceGoFromTheRunDirectory) {
    dir.write("source/scripts/patrol.txt", "patrol\n");
    dir.write("source/scripts/stale.txt", "stale\n");
    dir.write("source/aircraft/old/stale.ac", "stale\n");
    dir.write("run/log.txt", "the game's own\n");
    dir.write("run/meshes/york.obj", "a generator's\n");
    layOut();
    EXPECT_EQ(dir.read("run/scripts/patrol.txt"), "patrol\n");
    EXPECT_TRUE(inRun("scripts/stale.txt"));
    EXPECT_TRUE(inRun("aircraft/old/stale.ac"));

    fs::remove(dir.path() / "source/scripts/stale.txt");
    fs::remove_all(dir.path() / "source/aircraft");
    dir.write("source/scripts/patrol.txt", "patrol, changed\n");
    layOut();
    EXPECT_EQ(dir.read("run/scripts/patrol.txt"), "patrol, changed\n");
    EXPECT_FALSE(inRun("scripts/stale.txt"));
    EXPECT_FALSE(inRun("aircraft")) << "a folder left empty goes too";
    EXPECT_EQ(dir.read("run/log.txt"), "the game's own\n");
    EXPECT_EQ(dir.read("run/meshes/york.obj"), "a generator's\n");
}

// A file that did not change keeps its time, so nothing that depends on it is made again.
TEST_F(DataTree, UnchangedFilesAreNotCopiedAgain) {
    dir.write("source/shaders/sky.frag", "void main() {}\n");
    layOut();
    const fs::path copy = dir.path() / "run/shaders/sky.frag";
    const auto earlier = fs::last_write_time(copy) - std::chrono::hours(1);
    fs::last_write_time(copy, earlier);
    layOut();
    EXPECT_EQ(fs::last_write_time(copy), earlier);
}

}  // namespace
}  // namespace zelmora
