// The one game object: owns the world's top-level objects, fills the frame hooks with the
// game's order of work, switches screens, clears levels and runs command scripts.
#pragma once

#include <memory>
#include <string>

#include "framework/game.h"
#include "flight/world.h"
#include "framework/physics.h"
#include "game/state.h"
#include "presentation/view.h"

namespace zelmora {

class AvoidanceSpace;
class IntroAnim;
class Mission;
class ScreenFader;
class Music;
class Player;

class Zelmora : public Game {
public:
    Zelmora();
    ~Zelmora() override;

    // The player and the title fly-by are owned here beside the world, the view, the screen and
    // the title music.
    // The aircraft types read during this run. First, so that it goes last, after every entity
    // made from them: a second game in the same process, or a test after this one, reads its
    // types afresh instead of finding resources whose meshes the first one's shut-down freed.
    struct ResourceCacheLifetime {
        ResourceCacheLifetime() = default;
        ResourceCacheLifetime(const ResourceCacheLifetime&) = delete;
        ResourceCacheLifetime& operator=(const ResourceCacheLifetime&) = delete;
        ~ResourceCacheLifetime();
    } resourceCacheLifetime;
    // The title music, given by main before init; the title screen replays it when it ends.
    std::unique_ptr<Music> music;
    // Everything a level holds. Declared before the screen, so that a screen is gone before the
    // world its entities lived in.
    std::unique_ptr<World> world;
    // The human pilot's side, for the whole run; never null after init. Declared after the
    // world, so that its inbox goes before the entities it watched.
    std::unique_ptr<Player> player;
    // The world's physics world, also published as Globals::physics.
    PhysicsWorld* physics = nullptr;
    // The computer pilots' look-ahead capsules, in a space of their own: a part of the world.
    AvoidanceSpace* avoidanceSpace = nullptr;
    // Fixed physics step in seconds.
    float stepSize = 0.01f;
    // Scene, overlays and faders; never null after init. Declared after the world, whose level
    // state it draws, and before the screen, whose end empties the view's overlays.
    std::unique_ptr<View> view;
    // The current screen; never null after init.
    std::unique_ptr<State> state;
    // The mission last started (the mission registry owns it); null until one starts.
    Mission* mission = nullptr;
    // The title fly-by; none until the title screen makes one, and again once a flight or a
    // mission drops it. Its aircraft are entities of the level, held by id.
    std::unique_ptr<IntroAnim> intro;

    void init(Screen screen) override;
    float simulate(float dt) override;
    void physicsStep(float step) override;
    void updateState(float t) override;
    void updateView(float t) override;
    void realTimeUpdate(float dt) override;
    void draw() override;
    void removeDead() override;
    void handleMouse(float t) override;
    KeyCommands keyCommands() override;
    void runCommand(CommandHandler handler, CommandArgs args) override;
    virtual void clearLevel();
    virtual void startMission(const std::string& name);
    virtual void runScript(const std::string& name);
    // Whether a script is running: a command line comes from it rather than from the console.
    [[nodiscard]] bool runningScript() const { return scriptDepth > 0; }

    // A script that runs itself, directly or through others, stops here instead of exhausting
    // the stack.
    static constexpr int maxScriptDepth = 16;
    // The lines one script run may run in all, its nested runs included: a script that runs
    // itself several times fans out far beyond any depth limit. The game's own scripts run a
    // few hundred at most.
    static constexpr int maxScriptLines = 10000;

private:
    // Whether the next line of a script may run; counts it against the run's budget.
    bool mayRunScriptLine(const std::string& name);
    int scriptDepth = 0;
    int scriptLinesLeft = 0;  // below 0: this run's budget is spent and was reported
};

// The game object a handler of the game's command table runs in: every such handler runs
// through Zelmora.runCommand, which puts itself into the context.
[[nodiscard]] Zelmora& zelmoraOf(const CommandContext& context);

}  // namespace zelmora
