// The base of every screen: its key bindings, its per-frame update and the successor it asks for.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "framework/game.h"

namespace zelmora {

class Zelmora;

class State {
public:
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    // A screen that is gone takes its overlays along, and with them every button action that
    // would have called into it, pending clicks included.
    virtual ~State();

    // Set by init; the game object outlives every state.
    Zelmora* game = nullptr;
    // The successor this screen asks for; null means stay. It becomes current at the start of
    // the next frame.
    std::unique_ptr<State> next;
    // In binding order.
    KeyCommands keys;
    // The command script a flight screen runs at set-up.
    std::string script;

    virtual void init(Zelmora& game);
    // Binds the five keys every screen has; screens extend it, calling it first.
    virtual void setup();
    virtual void handleMouse(float t);
    virtual void update(float t);
    // Hands over the successor, if any.
    virtual std::unique_ptr<State> nextState();
    virtual void bindKey(int32_t key, std::function<void()> onPress,
                         std::function<void()> onRelease = nullptr);
    virtual void onConsoleKey();
    virtual void onEscape();
    virtual void onPauseKey();
    virtual void onPostProcessKey();
    virtual void onFrameTimeKey();
    // A script typed at the console (`run`) while this screen is current. A screen that is no
    // flight builds the script's world afresh, as its own choices build theirs: the fly-by and
    // the level go first, and a flight that gives the player an aircraft takes over from the
    // next frame, as "Free flight" does. A flight's screen adds the script to its flight.
    virtual void runTypedScript(const std::string& name);

protected:
    // The player has an aircraft while a screen that is no flight is shown (the console built
    // one): the flight's own screen takes over from the next frame, so that this screen's texts
    // and buttons go and the flight keys work. True when it has. A change of screen already
    // under way goes on instead: its own fade and level clear follow.
    bool handOverToFlight();

    // A change of screen is under way (a leaving fade, a chosen item): no second one is started.
    bool leaving = false;
    // A callback (a fade's completion, a delayed action) that does nothing once this screen is
    // gone: a screen may be replaced while its fade still runs.
    [[nodiscard]] std::function<void()> whileCurrent(std::function<void()> action) const;

private:
    std::shared_ptr<int> lifeToken = std::make_shared<int>(0);
};

}  // namespace zelmora
