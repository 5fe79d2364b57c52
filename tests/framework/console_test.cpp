#include "framework/console.h"

#include <gtest/gtest.h>

#include "framework/font.h"
#include "framework/game.h"
#include "framework/log.h"
#include "support/testing.h"

namespace zelmora {
namespace {

// The text of a grid line up to its first unwritten character.
std::string written(const std::string& line) { return line.substr(0, line.find('\0')); }

// Every test that makes the console drops it again, so the sink never outlives its grid.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override { createConsole(80, 20, 100, nullptr); }
    void TearDown() override { destroyConsole(); }
    AsciiGrid& grid() { return console()->grid; }
    AsciiLine& field() { return console()->line; }
};

TEST(ConsoleRouting, LinesBeforeTheConsoleNeverReachTheGrid) {
    testing::TempDir dir;
    openLog();
    testing::CaptureStdout out;
    printLine("early");
    createConsole(80, 20, 100, nullptr);
    printLine("late");
    EXPECT_EQ(out.take(), "early\r\nlate\r\n");
    closeLog();
    EXPECT_EQ(dir.read("log.txt"), "early\r\nlate\r\n");
    ASSERT_EQ(console()->grid.lines.size(), 2u);
    EXPECT_EQ(written(console()->grid.lines[0]), "late\r\n");
    EXPECT_EQ(written(console()->grid.lines[1]), "");
    destroyConsole();
}

TEST_F(ConsoleTest, KeepsTheLastHundredLinesAndShowsTwentyOfThem) {
    testing::CaptureStdout out;
    for (int i = 1; i <= 150; ++i) printLine("line " + toString(i));
    ASSERT_EQ(grid().lines.size(), 101u);
    EXPECT_EQ(written(grid().lines.front()), "line 51\r\n");
    EXPECT_EQ(written(grid().lines[99]), "line 150\r\n");
    EXPECT_EQ(written(grid().lines.back()), "");
    EXPECT_EQ(grid().current, 100);
    EXPECT_EQ(grid().firstShownLine(), 80);
    for (const std::string& line : grid().lines) EXPECT_EQ(line.size(), 80u);
}

TEST_F(ConsoleTest, LongLinesWrapInTheGridOnly) {
    testing::CaptureStdout out;
    std::string text(81, 'x');
    printLine(text);
    EXPECT_EQ(out.take(), text + "\r\n");
    ASSERT_EQ(grid().lines.size(), 3u);
    EXPECT_EQ(grid().lines[0], std::string(80, 'x'));
    EXPECT_EQ(written(grid().lines[1]), "x\r\n");
}

TEST_F(ConsoleTest, InputFieldPromptCursorAndLimits) {
    EXPECT_EQ(written(field().lines[0]), "> _");
    field().backspace();
    EXPECT_EQ(written(field().lines[0]), "> _");
    for (int i = 0; i < 100; ++i) typeChar('a');
    // 80 columns hold the prompt, 77 characters and the cursor.
    EXPECT_EQ(written(field().lines[0]), "> " + std::string(77, 'a') + "_");
    field().backspace();
    EXPECT_EQ(written(field().lines[0]), "> " + std::string(76, 'a') + "_");
    EXPECT_EQ(field().takeText(), std::string(76, 'a'));
    EXPECT_EQ(written(field().lines[0]), "> _");
}

TEST_F(ConsoleTest, TypeCharAcceptsSpaceToLowercaseZOnly) {
    // Beyond the range only the whole character counts: 0x141 and 0x17a (whose low bytes are 'A'
    // and 'z') and the Cyrillic "е" of "mеteor" (0x435, low byte '5') type nothing.
    const uint32_t typed[] = {31, 32, 'A', '0', 122, 123, '|', '}', 126, 127, 0x141, 0x17a, 0x435, 0};
    for (uint32_t c : typed) typeChar(c);
    EXPECT_EQ(written(field().lines[0]), ">  A0z_");
}

class CommandRecorder : public Game {
public:
    int runs = 0;
    void runCommand(CommandHandler handler, CommandArgs args) override {
        ++runs;
        lastArgs = args;
        handler(CommandContext{*this, args});
    }
    CommandArgs lastArgs;
};

TEST_F(ConsoleTest, ReturnRunsTheTypedLineAndEchoesIt) {
    CommandRecorder game;
    int quits = 0;
    game.commands = {{"speed", "f", [&](const CommandContext&) { ++quits; }}};
    for (char c : std::string("speed 12.5")) typeChar(c);
    testing::CaptureStdout out;
    executeLine(game);
    EXPECT_EQ(out.take(), "> speed 12.5\r\n");
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(game.lastArgs.floats, std::vector<float>{12.5f});
    EXPECT_EQ(written(field().lines[0]), "> _");
}

TEST_F(ConsoleTest, ReturnOnAnEmptyFieldEchoesThePromptAndRunsNothing) {
    CommandRecorder game;
    testing::CaptureStdout out;
    executeLine(game);
    EXPECT_EQ(out.take(), "> \r\n");
    EXPECT_EQ(game.runs, 0);
}

TEST_F(ConsoleTest, UnknownTypedCommandIsReportedAndRunsTheEmptyHandler) {
    CommandRecorder game;
    for (char c : std::string("fly")) typeChar(c);
    testing::CaptureStdout out;
    executeLine(game);
    EXPECT_EQ(out.take(), "> fly\r\nCommand 'fly' not understood\r\n");
    EXPECT_EQ(game.runs, 1);
}

TEST(ConsoleKeys, TableOrderAndActions) {
    std::vector<int32_t> keys;
    for (const ConsoleKey& k : consoleKeys) keys.push_back(k.key);
    EXPECT_EQ(keys, (std::vector<int32_t>{96, 8, 13, 19, 27}));
    Game game;
    game.consoleOpen = true;
    consoleKeys[3].onPress(game);
    EXPECT_TRUE(game.paused);
    consoleKeys[4].onPress(game);
    EXPECT_FALSE(game.consoleOpen);
    game.consoleOpen = true;
    consoleKeys[0].onPress(game);
    EXPECT_FALSE(game.consoleOpen);
}

TEST(FrameTimeCounter, MeanOfEachNineteenFrames) {
    FPSCounterClass counter;
    for (int i = 1; i <= 18; ++i) EXPECT_EQ(counter.update(0.02f), 1.0f) << i;
    EXPECT_NEAR(counter.update(0.039f), (18 * 0.02f + 0.039f) / 19 * 1000, 1e-3);
    EXPECT_EQ(counter.count, 0);
    for (int i = 1; i <= 18; ++i) EXPECT_NEAR(counter.update(0.01f), 21.0f, 1e-3);
    EXPECT_NEAR(counter.update(0.01f), 10.0f, 1e-3);
}

TEST(ConsoleFont, HeightIsTheLineHeightOfTheRows) {
    Font* font = getFontAtPath(testing::monoFont(), 32, 128, 13);
    ASSERT_GT(font->lineHeight, 0.0f);
    Console console(80, 20, 100, font);
    EXPECT_FLOAT_EQ(console.grid.height, font->lineHeight * 20);
    EXPECT_FLOAT_EQ(console.line.height, font->lineHeight);
    EXPECT_FLOAT_EQ(console.height, font->lineHeight * 21);
}

TEST(ConsoleFont, MissingFontEndsTheStartUp) {
    testing::TempDir dir;
    EXPECT_THROW(createConsole(80, 20, 100, "typwrng.ttf", 13), std::runtime_error);
    EXPECT_EQ(console(), nullptr);
}

}  // namespace
}  // namespace zelmora
