#include "game/state.h"

#include <SDL/SDL.h>

#include "framework/gui.h"
#include "framework/music.h"
#include "framework/sound.h"
#include "game/flightStates.h"
#include "game/introAnim.h"
#include "game/zelmora.h"
#include "pilots/player.h"
#include "presentation/viewGlobals.h"

namespace zelmora {

State::~State() {
    // Only the current screen has a game; a successor dropped before it started owns nothing.
    if (game && game->view) game->view->gui->dispose();
}

void State::init(Zelmora& g) {
    game = &g;
    next.reset();
    setup();
}

void State::setup() {
    // Bound to this screen's own hooks, so a screen that replaces one gets it on that key.
    bindKey(SDLK_BACKQUOTE, [this] { onConsoleKey(); });
    bindKey(SDLK_ESCAPE, [this] { onEscape(); });
    bindKey(SDLK_PAUSE, [this] { onPauseKey(); });
    bindKey(SDLK_v, [this] { onPostProcessKey(); });
    bindKey(SDLK_f, [this] { onFrameTimeKey(); });
}

void State::handleMouse(float) {}
void State::update(float) {}

std::function<void()> State::whileCurrent(std::function<void()> action) const {
    return [token = std::weak_ptr<int>(lifeToken), action = std::move(action)] {
        if (!token.expired()) action();
    };
}

std::unique_ptr<State> State::nextState() { return std::move(next); }

void State::bindKey(int32_t key, std::function<void()> onPress, std::function<void()> onRelease) {
    keys.push_back(KeyCommand{key, std::move(onPress), std::move(onRelease)});
}

void State::onConsoleKey() { game->openConsole(); }
void State::onEscape() { game->quit(); }
void State::onPauseKey() { game->togglePause(); }

void State::onPostProcessKey() { game->view->postProcessing = !game->view->postProcessing; }

void State::onFrameTimeKey() { game->showFrameTime = !game->showFrameTime; }

void State::runTypedScript(const std::string& name) {
    // What the change under way leads to clears the level itself.
    if (leaving || next) {
        game->runScript(name);
        return;
    }
    game->intro.reset();
    game->clearLevel();
    game->runScript(name);
    handOverToFlight();
}

bool State::handOverToFlight() {
    if (leaving || next || !game->player->aircraft()) return false;
    leaving = true;
    // As a flight chosen from the menus: the fly-by goes, the title music fades and the sound
    // comes back from the menus' level.
    game->intro.reset();
    if (game->music) game->music->fadeOut(3000);
    setSoundVolume(1, 0.5f);
    clicksEnabled = false;
    // No script: the console's has built the flight already.
    next = std::make_unique<FlightState>();
    return true;
}

}  // namespace zelmora
