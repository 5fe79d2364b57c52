#include "framework/console.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "framework/game.h"
#include "framework/parser.h"

namespace zelmora {

namespace {
std::FILE* logFile = nullptr;
std::function<void(const std::string&)> consoleSink;
}  // namespace

void openLog() {
    if (logFile) std::fclose(logFile);
    logFile = std::fopen("log.txt", "wb");
    if (!logFile) std::printf("Could not create log.txt; messages go to standard output only\n");
}

void closeLog() {
    if (logFile) std::fclose(logFile);
    logFile = nullptr;
}

void print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    if (logFile) {
        std::fwrite(text.data(), 1, text.size(), logFile);
        std::fflush(logFile);
    }
    if (consoleSink) consoleSink(text);
}

void printLine(const std::string& text) { print(text + "\r\n"); }

void setConsoleSink(std::function<void(const std::string&)> sink) { consoleSink = std::move(sink); }

std::string toString(int32_t n) { return std::to_string(n); }
std::string toString(uint32_t n) { return std::to_string(n); }
std::string toString(int64_t n) { return std::to_string(n); }
std::string toString(uint64_t n) { return std::to_string(n); }

std::string toString(double f) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", f);
    std::string text = buffer;
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    return text;
}

std::string toString(float f) { return toString(static_cast<double>(f)); }

std::string toString(vector v) {
    return "(" + toString(v.x) + " " + toString(v.y) + " " + toString(v.z) + ")";
}

}  // namespace zelmora

namespace zelmora {

namespace {
std::unique_ptr<Console> theConsole;
}  // namespace

AsciiGrid::AsciiGrid(int32_t columns_, int32_t rows_, int32_t maxLines_,
                     const std::string& fontFile_, int32_t fontSize_)
    : columns(columns_), rows(rows_), maxLines(maxLines_), fontFile(fontFile_),
      fontSize(fontSize_) {
    // The font and its line height come with the font cache.
    newLine();
}

void AsciiGrid::newLine() {
    if (current < maxLines) {
        lines.emplace_back();
        current = static_cast<int32_t>(lines.size()) - 1;
    } else {
        for (size_t i = 0; i + 1 < lines.size(); ++i) lines[i] = lines[i + 1];
    }
    clearLine();
}

void AsciiGrid::clearLine() {
    lines[current].assign(columns, '\0');
    column = 0;
}

void AsciiGrid::putChar(char c) {
    lines[current][column] = c;
    ++column;
    if (column >= columns || c == '\n') newLine();
}

void AsciiGrid::write(const std::string& text) {
    for (char c : text) putChar(c);
}

int32_t AsciiGrid::firstShownLine() const { return std::max(current - rows, 0); }

void AsciiGrid::draw(float, float) {
    // Drawn in the grid's font once the font cache exists.
}

AsciiLine::AsciiLine(int32_t columns_, const std::string& fontFile_, int32_t fontSize_)
    : AsciiGrid(columns_, 1, 10, fontFile_, fontSize_) {
    // The base constructor ran the base clearLine; the field must start with its prompt.
    clearLine();
}

void AsciiLine::clearLine() {
    AsciiGrid::clearLine();
    write(prompt);
}

void AsciiLine::putChar(char c) {
    if (column >= columns - 1) return;
    lines[current][column] = c;
    ++column;
    lines[current][column] = cursorChar;
}

void AsciiLine::backspace() {
    if (column <= static_cast<int32_t>(prompt.size())) return;
    --column;
    std::fill(lines[current].begin() + column, lines[current].end(), '\0');
    lines[current][column] = cursorChar;
}

std::string AsciiLine::takeText() {
    size_t start = prompt.size();
    std::string text = lines[current].substr(start, column - start);
    clearLine();
    return text;
}

Console::Console(int32_t columns, int32_t rows, int32_t maxLines, const std::string& fontFile,
                 int32_t fontSize)
    : grid(columns, rows, maxLines, fontFile, fontSize),
      line(columns, fontFile, fontSize),
      height(grid.height + line.height) {}

void Console::draw(float x, float top) {
    grid.draw(x, top);
    line.draw(x, top - grid.height);
}

Console* console() { return theConsole.get(); }

void createConsole(int32_t columns, int32_t rows, int32_t maxLines, const std::string& fontFile,
                   int32_t fontSize) {
    theConsole = std::make_unique<Console>(columns, rows, maxLines, fontFile, fontSize);
    setConsoleSink([](const std::string& text) { theConsole->grid.write(text); });
}

void destroyConsole() {
    setConsoleSink(nullptr);
    theConsole.reset();
}

void closeConsole(Game& game) {
    SDL_EnableUNICODE(0);
    game.consoleOpen = false;
}

namespace {
void doNothing(Game&) {}
void backspaceKey(Game&) {
    if (theConsole) theConsole->line.backspace();
}
void togglePauseKey(Game& game) { game.togglePause(); }
}  // namespace

const std::vector<ConsoleKey> consoleKeys = {
    {SDLK_BACKQUOTE, closeConsole, doNothing}, {SDLK_BACKSPACE, backspaceKey, doNothing},
    {SDLK_RETURN, executeLine, doNothing},     {SDLK_PAUSE, togglePauseKey, doNothing},
    {SDLK_ESCAPE, closeConsole, doNothing},
};

void typeChar(uint32_t c) {
    uint32_t low = c & 0xff;
    if (theConsole && low >= 32 && low <= 122) theConsole->line.putChar(static_cast<char>(low));
}

std::string takeLine() {
    if (!theConsole) return {};
    std::string text = theConsole->line.takeText();
    printLine(theConsole->line.prompt + text);
    return text;
}

void executeLine(Game& game) {
    std::string text = takeLine();
    if (text.empty()) return;
    CommandArgs args;
    CommandEntry entry = parseCommand(text, game.commands, args);
    game.runCommand(entry.handler, args);
}

float FPSCounterClass::update(float dt) {
    ++count;
    sum += dt;
    if (count >= 19) {
        frameTime = sum / 19.0f * 1000.0f;
        sum = 0.0f;
        count = 0;
    }
    return frameTime;
}

}  // namespace zelmora
