#include "framework/console.h"

#include <GL/glew.h>
#include <SDL/SDL.h>

#include <algorithm>
#include <memory>

#include "framework/font.h"
#include "framework/game.h"
#include "framework/log.h"
#include "framework/parser.h"
#include "framework/screen.h"
#include "framework/shaders.h"

namespace zelmora {

namespace {
std::unique_ptr<Console> theConsole;
}  // namespace

AsciiGrid::AsciiGrid(int32_t columns_, int32_t rows_, int32_t maxLines_, Font* font_)
    : columns(columns_), rows(rows_), maxLines(maxLines_), font(font_) {
    if (font) height = font->lineHeight * static_cast<float>(rows);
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

void AsciiGrid::draw(float x, float top) {
    if (!font) return;
    float y = top;
    for (int32_t i = firstShownLine(); i <= current; ++i) {
        y -= font->lineHeight;
        glColor4f(0.0f, 0.0f, 0.0f, 0.7f);
        // Unwritten characters are 0, outside the font's range: they draw nothing.
        font->drawText(x, y, lines[i], 1.0f);
    }
}

AsciiLine::AsciiLine(int32_t columns_, Font* font_) : AsciiGrid(columns_, 1, 10, font_) {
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

Console::Console(int32_t columns, int32_t rows, int32_t maxLines, Font* font)
    : grid(columns, rows, maxLines, font), line(columns, font), height(grid.height + line.height) {}

void Console::draw(float x, float top) {
    grid.draw(x, top);
    line.draw(x, top - grid.height);
}

Console* console() { return theConsole.get(); }

void createConsole(int32_t columns, int32_t rows, int32_t maxLines, Font* font) {
    theConsole = std::make_unique<Console>(columns, rows, maxLines, font);
    setConsoleSink([](const std::string& text) { theConsole->grid.write(text); });
}

void createConsole(int32_t columns, int32_t rows, int32_t maxLines, const std::string& fontFile,
                   int32_t fontSize) {
    createConsole(columns, rows, maxLines, getFont(fontFile, 32, 128, fontSize));
}

namespace {

void startOverlayDrawing() {
    useNoShader();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

}  // namespace

void drawConsole(const Screen& screen) {
    if (!theConsole) return;
    startOverlayDrawing();
    const float top = static_cast<float>(screen.height);
    const float bottom = top - theConsole->height - 20.0f;
    glColor4f(1.0f, 1.0f, 1.0f, 0.75f);
    glBegin(GL_QUADS);
    glVertex2f(0.0f, bottom);
    glVertex2f(static_cast<float>(screen.width), bottom);
    glVertex2f(static_cast<float>(screen.width), top);
    glVertex2f(0.0f, top);
    glEnd();
    theConsole->draw(30.0f, top - 10.0f);
}

void drawFrameTime(float frameTime, const Screen& screen) {
    if (!theConsole || !theConsole->grid.font) return;
    startOverlayDrawing();
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    theConsole->grid.font->drawRightAligned(static_cast<float>(screen.width) - 10.0f, 10.0f,
                                            toString(frameTime));
}

void destroyConsole() {
    setConsoleSink(nullptr);
    theConsole.reset();
}

void closeConsole(Game& game) {
    // The key translation stays on (the game switches it on at start-up): keys that arrive in
    // the same batch as the key that opens the console again were translated when they were
    // queued, and would otherwise be lost to the typed line.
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
    // Only the character itself counts: reduced to its low byte, a Cyrillic "е" (U+0435) would
    // type "5" and change the command.
    if (theConsole && c >= 32 && c <= 122) theConsole->line.putChar(static_cast<char>(c));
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
