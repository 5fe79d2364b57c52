#include "framework/settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/testing.h"

namespace zelmora {
namespace {

struct Expected {
    int32_t width = 640;
    int32_t height = 400;
    bool fullscreen = true;
    bool pointSprites = false;
    bool sounds = false;
    bool music = false;
    bool menu = false;
    bool mouse = false;
};

struct SettingsCase {
    const char* text;
    Expected expected;
};

class SettingsTable : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsTable, ReadsTheText) {
    testing::TempDir dir;
    dir.write("settings.txt", GetParam().text);
    resetSettings();
    testing::CaptureStdout out;
    readSettings();
    out.take();
    const Expected& e = GetParam().expected;
    EXPECT_EQ(Settings::width, e.width);
    EXPECT_EQ(Settings::height, e.height);
    EXPECT_EQ(fullscreenMode, e.fullscreen);
    EXPECT_EQ(usePointSprites, e.pointSprites);
    EXPECT_EQ(noSounds, e.sounds);
    EXPECT_EQ(noMusic, e.music);
    EXPECT_EQ(noMenu, e.menu);
    EXPECT_EQ(noMouse, e.mouse);
}

Expected windowOf(int32_t w, int32_t h) {
    Expected e;
    e.width = w;
    e.height = h;
    e.fullscreen = false;
    return e;
}

Expected with(void (*change)(Expected&)) {
    Expected e;
    change(e);
    return e;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SettingsTable,
    ::testing::Values(
        SettingsCase{"", Expected{}},
        SettingsCase{"resolution 1024 768", windowOf(1024, 768)},
        SettingsCase{"resolution 1280 800 fullscreen\n", Expected{1280, 800}},
        SettingsCase{"resolution 1280 800 Fullscreen", windowOf(1280, 800)},
        SettingsCase{"resolution 1024 768 # fullscreen", windowOf(1024, 768)},
        SettingsCase{"resolution 1024 768 fullscreen\r\nresolution 800 600\r\n",
                     windowOf(800, 600)},
        SettingsCase{"resolution 1024 768 fullscreen trailing words", Expected{1024, 768}},
        // A size that is not a positive number keeps the size; the sticky parse error also
        // leaves the third word unread, so the window is not full screen.
        SettingsCase{"resolution abc 768 fullscreen", windowOf(640, 400)},
        SettingsCase{"resolution 0 768 fullscreen", Expected{640, 400}},
        SettingsCase{"resolution 1024 -1", windowOf(640, 400)},
        SettingsCase{"resolution 1024 768\nresolution 1024 0", windowOf(1024, 768)},
        SettingsCase{"resolution\t1024 768", Expected{}},
        SettingsCase{"nomusic   ", with([](Expected& e) { e.music = true; })},
        SettingsCase{"nomusic # quiet please", with([](Expected& e) { e.music = true; })},
        SettingsCase{"NOMUSIC\n nomusic\n#nomusic", Expected{}},
        SettingsCase{"auto\n\nnosounds\nnomenu\nnomouse\nuse_point_sprites",
                     with([](Expected& e) {
                         e.sounds = e.menu = e.mouse = e.pointSprites = true;
                     })}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) {
        return "case" + std::to_string(info.index);
    });

TEST(Settings, MissingFileKeepsDefaultsAndSaysSo) {
    testing::TempDir dir;
    resetSettings();
    noMusic = true;
    resetSettings();
    testing::CaptureStdout out;
    readSettings();
    EXPECT_EQ(out.take(), "Error, file not found: settings.txt\n");
    EXPECT_EQ(Settings::width, 640);
    EXPECT_EQ(Settings::height, 400);
    EXPECT_TRUE(fullscreenMode);
    EXPECT_FALSE(noMusic);
}

TEST(Settings, BadResolutionIsReported) {
    resetSettings();
    testing::CaptureStdout out;
    applySettings("resolution 0 0");
    EXPECT_EQ(out.take(),
              "Ignoring a resolution that is not two positive numbers; keeping 640 by 400\r\n");
}

// A settings file can hold only so much: of a larger one (a gigabyte, here sparse) only the whole
// lines of the first part are read, and the game says so instead of running out of memory.
TEST(Settings, AnOversizedFileIsReadOnlyAsFarAsASettingsFileGoes) {
    testing::TempDir dir;
    const std::string gigabyte = "resolution 800 600\n#" + std::string(maxSettingsBytes, '#') + "\nnomusic\n";
    struct Case {
        std::string text;
        uintmax_t size;  // the file is grown to this with zero bytes; 0 keeps it as written
        bool noMusic;
    };
    const Case cases[] = {
        {"resolution 800 600\nnomusic\n", uintmax_t(1) << 30, true},
        {gigabyte, 0, false},
    };
    const std::string said = "settings.txt is larger than a settings file can be; only its first " +
                             std::to_string(maxSettingsBytes) + " bytes are read\r\n";
    for (const Case& c : cases) {
        dir.write("settings.txt", c.text);
        if (c.size) std::filesystem::resize_file(dir.path() / "settings.txt", c.size);
        resetSettings();
        testing::CaptureStdout out;
        readSettings();
        EXPECT_EQ(out.take(), said);
        EXPECT_EQ(Settings::width, 800);
        EXPECT_EQ(noMusic, c.noMusic);
    }
    // Exactly as large as a settings file may be is still read whole, without a word.
    std::string full = "nomusic\n";
    full += std::string(maxSettingsBytes - full.size() - 1, '#') + "\n";
    dir.write("settings.txt", full);
    resetSettings();
    testing::CaptureStdout out;
    readSettings();
    EXPECT_EQ(out.take(), "");
    EXPECT_TRUE(noMusic);
}

}  // namespace
}  // namespace zelmora
