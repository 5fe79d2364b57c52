// The on-screen console: the grid of the last printed lines, the input field, the keys it takes
// while open, and the frame-time counter drawn beside it. What is printed reaches it through
// the log's sink.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/utils.h"

namespace zelmora {

class Font;
class Game;
struct Screen;

// A grid of fixed-width text lines; characters not yet written are 0.
class AsciiGrid {
public:
    // Without a font (tests of the text alone) the grid keeps its lines but draws nothing.
    AsciiGrid(int32_t columns, int32_t rows, int32_t maxLines, Font* font);
    virtual ~AsciiGrid() = default;

    int32_t columns;
    int32_t rows;
    // Finished lines kept before the oldest is dropped.
    int32_t maxLines;
    // Pixels: the font's line height times rows.
    float height = 0.0f;
    // Write position in the current line.
    int32_t column = 0;
    // Index of the current (last) line.
    int32_t current = 0;
    std::vector<std::string> lines;
    // From the font cache, which outlives the console.
    Font* font;

    virtual void newLine();
    virtual void clearLine();
    virtual void putChar(char c);
    virtual void write(const std::string& text);
    virtual void draw(float x, float top);

    // The first index that draw shows: up to rows finished lines above the current one.
    int32_t firstShownLine() const;
};

// The console's one-line input field: a prompt, the typed text and a cursor.
class AsciiLine : public AsciiGrid {
public:
    AsciiLine(int32_t columns, Font* font);

    char cursorChar = '_';
    std::string prompt = "> ";

    void clearLine() override;
    void putChar(char c) override;
    virtual void backspace();
    // The typed text without prompt or cursor; the field starts afresh.
    virtual std::string takeText();
};

class Console {
public:
    Console(int32_t columns, int32_t rows, int32_t maxLines, Font* font);
    virtual ~Console() = default;

    AsciiGrid grid;
    AsciiLine line;
    // Pixels: grid height plus line height.
    float height;

    virtual void draw(float x, float top);
};

// The one console; null until createConsole.
Console* console();
// Makes the console with the font file of "fonts/" at that pixel size and attaches its grid to
// everything printed from now on. A font that cannot be loaded ends the start-up.
void createConsole(int32_t columns, int32_t rows, int32_t maxLines, const std::string& fontFile,
                   int32_t fontSize);
// The same with a font already at hand, or none.
void createConsole(int32_t columns, int32_t rows, int32_t maxLines, Font* font);
// Drops the console and detaches its grid (the end of the run, and tests).
void destroyConsole();

// The keys the console handles itself while it is open.
struct ConsoleKey {
    int32_t key;
    void (*onPress)(Game& game);
    void (*onRelease)(Game& game);
};
extern const std::vector<ConsoleKey> consoleKeys;

void closeConsole(Game& game);
// Types a key's character when it is one the console accepts (32 to 122); any other is ignored.
void typeChar(uint32_t c);
// The typed text, echoed as "> " and the text; empty when there is no console.
std::string takeLine();
// Takes the typed line and runs it as a command of the game.
void executeLine(Game& game);

// The panel over the top of the screen with the last lines and the input field, in a pixel
// projection; nothing without a console.
void drawConsole(const Screen& screen);
// The frame time in milliseconds at the bottom right, in the console's font.
void drawFrameTime(float frameTime, const Screen& screen);

// The mean frame time in milliseconds over each run of 19 frames.
class FPSCounterClass {
public:
    virtual ~FPSCounterClass() = default;
    int32_t count = 0;
    float sum = 0.0f;
    float frameTime = 1.0f;
    virtual float update(float dt);
};

}  // namespace zelmora
