#include "framework/input.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/testing.h"

namespace zelmora {
namespace {

// Events go through the window library's real queue, on its display-less video driver.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_NE(SDL_SetVideoMode(64, 64, 0, SDL_SWSURFACE), nullptr) << SDL_GetError();
        createConsole(80, 20, 100, nullptr);
    }
    void TearDown() override {
        destroyConsole();
        SDL_Quit();
    }

    testing::ScopedEnvironment videoDriver{"SDL_VIDEODRIVER", "dummy"};

    static void push(Uint8 type, int32_t key, uint16_t unicode = 0) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = static_cast<SDLKey>(key);
        event.key.keysym.unicode = unicode;
        SDL_PushEvent(&event);
    }
    static void press(int32_t key, uint16_t unicode = 0) { push(SDL_KEYDOWN, key, unicode); }
    static void release(int32_t key) { push(SDL_KEYUP, key); }
    static void wheel(Uint8 button) {
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = button;
        event.button.state = SDL_PRESSED;
        SDL_PushEvent(&event);
    }
    static std::string field() {
        const std::string& line = console()->line.lines[0];
        return line.substr(0, line.find('\0'));
    }
};

// A game whose screen binds keys that record what fired.
class BoundGame : public Game {
public:
    std::vector<std::string> fired;
    std::vector<float> mouseTimes;
    KeyCommands keys;

    void bind(int32_t key, const std::string& name, bool withRelease = true) {
        KeyCommand command{key, [this, name] { fired.push_back(name + " down"); }, nullptr};
        if (withRelease) command.onRelease = [this, name] { fired.push_back(name + " up"); };
        keys.push_back(command);
    }
    KeyCommands keyCommands() override { return keys; }
    void handleMouse(float t) override { mouseTimes.push_back(t); }
    void runCommand(CommandHandler handler, CommandArgs args) override { handler(CommandContext{*this, args}); }
};

TEST_F(InputTest, EveryMatchingBindingFiresInOrder) {
    BoundGame game;
    game.bind('x', "first");
    game.bind('y', "other");
    game.bind('x', "second", false);
    game.bind('x', "third");
    press('x');
    release('x');
    press('q');
    processEvents(game, 0.25f);
    EXPECT_EQ(game.fired, (std::vector<std::string>{"first down", "second down", "third down",
                                                    "first up", "third up"}));
    EXPECT_EQ(game.mouseTimes, std::vector<float>{0.25f});
}

TEST_F(InputTest, DispatchReportsAMatchEvenWithoutACallback) {
    KeyCommands commands = {KeyCommand{'a', nullptr, nullptr}};
    EXPECT_TRUE(dispatchPress(commands, 'a'));
    EXPECT_TRUE(dispatchRelease(commands, 'a'));
    EXPECT_FALSE(dispatchPress(commands, 'b'));
}

TEST_F(InputTest, BindingsChangedByAHandlerApplyToTheNextEvent) {
    BoundGame game;
    game.keys.push_back(KeyCommand{'a', [&] { game.bind('b', "late"); }, nullptr});
    press('a');
    press('b');
    processEvents(game, 0);
    EXPECT_EQ(game.fired, std::vector<std::string>{"late down"});
}

// A screen change from a key throws away the very list (and screen) the binding came from;
// the press still ends from its own copy, and the new bindings answer the next event.
TEST_F(InputTest, ABindingMayReplaceTheListThatHoldsIt) {
    BoundGame game;
    game.keys.push_back(KeyCommand{'a', [&] {
        game.keys.clear();
        game.keys.shrink_to_fit();
        game.bind('a', "new");
    }, nullptr});
    game.bind('a', "old");
    press('a');
    press('a');
    processEvents(game, 0);
    EXPECT_EQ(game.fired, (std::vector<std::string>{"old down", "new down"}));
}

TEST_F(InputTest, OpenConsoleTakesTheKeysAndSkipsTheMouse) {
    BoundGame game;
    game.bind('a', "a");
    game.bind(SDLK_PAUSE, "pause");
    game.commands = {{"hello", "", [&](const CommandContext&) { game.fired.push_back("hello ran"); }}};
    game.openConsole();
    for (char c : std::string("hello")) press(c, c);
    release('a');
    press('a', '{');
    press(SDLK_BACKSPACE);
    press('o', 'o');
    press(SDLK_PAUSE);
    processEvents(game, 0);
    EXPECT_TRUE(game.fired.empty());
    EXPECT_TRUE(game.mouseTimes.empty());
    EXPECT_TRUE(game.paused);
    EXPECT_EQ(field(), "> hello_");

    testing::CaptureStdout out;
    press(SDLK_RETURN);
    press(SDLK_ESCAPE);
    processEvents(game, 0.5f);
    EXPECT_EQ(out.take(), "> hello\r\n");
    EXPECT_EQ(game.fired, std::vector<std::string>{"hello ran"});
    EXPECT_FALSE(game.consoleOpen);
    // The console closed during the events; the mouse is handled again in the same frame.
    EXPECT_EQ(game.mouseTimes, std::vector<float>{0.5f});
}

TEST_F(InputTest, BackquoteClosesTheConsoleWithoutTypingIt) {
    BoundGame game;
    game.openConsole();
    press(SDLK_BACKQUOTE, '`');
    release(SDLK_BACKQUOTE);
    processEvents(game, 0);
    EXPECT_FALSE(game.consoleOpen);
    EXPECT_EQ(field(), "> _");
}

// With Shift the Backquote key types "~": nothing happens, the console stays open and the
// field stays as it was; the next plain Backquote still closes it.
TEST_F(InputTest, TildeInTheOpenConsoleDoesNothing) {
    BoundGame game;
    game.openConsole();
    press('a', 'a');
    press(SDLK_BACKQUOTE, '~');
    release(SDLK_BACKQUOTE);
    press(SDLK_BACKQUOTE, 0x100 | '~');  // only the low byte of the character counts
    processEvents(game, 0);
    EXPECT_TRUE(game.consoleOpen);
    EXPECT_EQ(field(), "> a_");
    press(SDLK_BACKQUOTE, '`');
    processEvents(game, 0);
    EXPECT_FALSE(game.consoleOpen);
    EXPECT_EQ(field(), "> a_");
}

TEST_F(InputTest, WheelStepsAreCountedPerFrame) {
    BoundGame game;
    wheel(SDL_BUTTON_WHEELUP);
    wheel(SDL_BUTTON_WHEELUP);
    wheel(SDL_BUTTON_WHEELDOWN);
    wheel(SDL_BUTTON_LEFT);
    processEvents(game, 0);
    EXPECT_EQ(wheelSteps, 1);
    processEvents(game, 0);
    EXPECT_EQ(wheelSteps, 0);
}

TEST_F(InputTest, WindowCloseRequestIsIgnored) {
    BoundGame game;
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
    processEvents(game, 0);
    EXPECT_FALSE(game.quitting);
}

TEST_F(InputTest, FirstMotionIsThrownAway) {
    BoundGame game;
    ignoreNextMotion = true;
    processEvents(game, 0);
    EXPECT_TRUE(ignoreNextMotion);
    SDL_WarpMouse(10, 10);
    processEvents(game, 0);
    EXPECT_EQ(mouseDX, 0.0f);
    EXPECT_FALSE(ignoreNextMotion);
    SDL_WarpMouse(20, 15);
    processEvents(game, 0);
    EXPECT_EQ(mouseDX, 10.0f);
    EXPECT_EQ(mouseDY, 5.0f);
    EXPECT_EQ(mouseX, 20.0f);
    EXPECT_EQ(mouseY, 15.0f);
    processEvents(game, 0);
    EXPECT_EQ(mouseDX, 0.0f);
}

}  // namespace
}  // namespace zelmora
