#include "game/state.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "framework/input.h"
#include "game/zelmora.h"
#include "support/testing.h"

namespace zelmora {
namespace {

class StateTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::CaptureStdout quiet;
        game.init(Screen());
        // The base screen's keys, not the title screen's.
        game.state = std::make_unique<State>();
        game.state->init(game);
    }
    KeyCommands keys() { return game.keyCommands(); }
    Zelmora game;
};

TEST_F(StateTest, EveryScreenBindsFiveKeysInOrder) {
    std::vector<int32_t> codes;
    for (const KeyCommand& k : keys()) {
        codes.push_back(k.key);
        EXPECT_TRUE(k.onPress);
        EXPECT_FALSE(k.onRelease);
    }
    EXPECT_EQ(codes, (std::vector<int32_t>{96, 27, 19, 118, 102}));
}

TEST_F(StateTest, TheFiveKeysActOnTheGame) {
    dispatchPress(keys(), 102);
    EXPECT_TRUE(game.showFrameTime);
    dispatchPress(keys(), 102);
    EXPECT_FALSE(game.showFrameTime);
    dispatchPress(keys(), 19);
    EXPECT_TRUE(game.paused);
    dispatchPress(keys(), 19);
    EXPECT_FALSE(game.paused);
    EXPECT_FALSE(game.quitting);
    dispatchPress(keys(), 96);
    EXPECT_TRUE(game.consoleOpen);
    dispatchPress(keys(), 27);
    EXPECT_TRUE(game.quitting);
}

TEST_F(StateTest, ReleasesOfTheFiveKeysDoNothing) {
    for (int32_t key : {96, 27, 19, 118, 102}) EXPECT_TRUE(dispatchRelease(keys(), key));
    EXPECT_FALSE(game.consoleOpen);
    EXPECT_FALSE(game.quitting);
    EXPECT_FALSE(game.paused);
    EXPECT_FALSE(game.showFrameTime);
    EXPECT_FALSE(dispatchPress(keys(), 'k'));
}

// A screen that replaces its Escape hook and binds one key twice.
class OwnScreen : public State {
public:
    std::vector<std::string> fired;
    void setup() override {
        State::setup();
        bindKey('k', [this] { fired.push_back("k1"); });
        bindKey('k', [this] { fired.push_back("k2"); }, [this] { fired.push_back("k up"); });
    }
    void onEscape() override { fired.push_back("own escape"); }
};

TEST_F(StateTest, OverridesAndDuplicateBindings) {
    auto own = std::make_unique<OwnScreen>();
    OwnScreen* screen = own.get();
    game.state->next = std::move(own);
    game.updateState(0);
    ASSERT_EQ(game.state.get(), screen);
    dispatchPress(keys(), 27);
    dispatchPress(keys(), 'k');
    dispatchRelease(keys(), 'k');
    EXPECT_EQ(screen->fired, (std::vector<std::string>{"own escape", "k1", "k2", "k up"}));
    EXPECT_FALSE(game.quitting);
}

// Opening with Backquote goes to the screen's binding, closing to the console's own key; the
// release between them is dropped, the last one finds no release callback: nothing is typed.
TEST_F(StateTest, BackquoteOpensAndClosesTheConsoleWithoutTypingIt) {
    testing::ScopedEnvironment videoDriver("SDL_VIDEODRIVER", "dummy");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    SDL_SetVideoMode(64, 64, 0, SDL_SWSURFACE);
    createConsole(80, 20, 100, nullptr);
    auto key = [&](Uint8 type) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = SDLK_BACKQUOTE;
        event.key.keysym.unicode = '`';
        SDL_PushEvent(&event);
        processEvents(game, 0);
    };
    key(SDL_KEYDOWN);
    EXPECT_TRUE(game.consoleOpen);
    key(SDL_KEYUP);
    EXPECT_TRUE(game.consoleOpen);
    key(SDL_KEYDOWN);
    key(SDL_KEYUP);
    EXPECT_FALSE(game.consoleOpen);
    EXPECT_EQ(console()->line.lines[0].substr(0, 4), std::string("> _\0", 4));
    destroyConsole();
    SDL_Quit();
}

}  // namespace
}  // namespace zelmora
