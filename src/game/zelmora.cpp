#include "game/zelmora.h"

#include "flight/aircraft.h"
#include "flight/explosion.h"
#include "flight/resources.h"
#include "flight/rockets.h"
#include "framework/entity.h"
#include "framework/globals.h"
#include "framework/log.h"
#include "framework/messenger.h"
#include "framework/music.h"
#include "framework/parser.h"
#include "framework/screenFader.h"
#include "framework/utils.h"
#include "game/briefingStates.h"
#include "game/census.h"
#include "game/consoleCommands.h"
#include "game/introAnim.h"
#include "game/menuStates.h"
#include "game/missions.h"
#include "pilots/ai.h"
#include "pilots/avoidanceSpace.h"
#include "pilots/lowLevelAI.h"
#include "pilots/player.h"
#include "pilots/targetManager.h"
#include "presentation/aircraftRenderer.h"
#include "presentation/islandRenderer.h"
#include "presentation/rocketRenderer.h"
#include "presentation/scene.h"
#include "presentation/view.h"

namespace zelmora {

Zelmora::Zelmora() = default;
Zelmora::~Zelmora() = default;
Zelmora::ResourceCacheLifetime::~ResourceCacheLifetime() { shutdownResourceCache(); }

void Zelmora::init(Screen window) {
    resetMessengers();
    Game::init(window);
    commands = commandTable();
    const CommandTable& developer = developerCommands();
    commands.insert(commands.end(), developer.begin(), developer.end());
    world = std::make_unique<World>(stepSize);
    physics = world->physics.get();
    // After the world: the scene's reset empties the world's effect queues.
    view = std::make_unique<View>();
    view->initialise(window, *this);
    initResourceCache();
    // Every aircraft made from now on gets its computer pilot, every turret its gunner.
    installPilots();
    // ... and its renderer.
    installAircraftRenderer();
    installIslandRenderer();
    installRocketRenderer();
    avoidanceSpace = &world->attach(std::make_unique<AvoidanceSpace>());
    player = std::make_unique<Player>();
    registerMissions();
    // The title screen is the first screen: it fades itself in from the view's black over the
    // fly-by it starts.
    state = std::make_unique<MainMenuState>();
    state->init(*this);
}

float Zelmora::simulate(float dt) {
    const float t = world->simulate(dt, [this](float step) { physicsStep(step); });
    player->update(t);
    return t;
}

void Zelmora::physicsStep(float step) { world->physicsStep(step); }

void Zelmora::updateState(float t) {
    std::unique_ptr<State> successor = state->nextState();
    if (!successor) {
        state->update(t);
        return;
    }
    // The old screen goes first, so nothing of it outlives the switch.
    state.reset();
    state = std::move(successor);
    state->init(*this);
}

void Zelmora::updateView(float t) {
    view->update(t, player.get(), paused);
}

void Zelmora::realTimeUpdate(float dt) {
    // Hover and clicks of the overlay tree, also while paused: a menu's choice asks for its
    // screen change here, which takes effect at the next frame's state update.
    view->realTimeUpdate(dt, player.get());
    // The target manager picks from what the scene's camera sees.
    player->targetManager->update(dt, view->scene->camera.get());
}

void Zelmora::draw() { view->draw(player.get()); }

void Zelmora::removeDead() { world->removeDead(); }

void Zelmora::handleMouse(float t) { state->handleMouse(t); }

KeyCommands Zelmora::keyCommands() { return state->keys; }

void Zelmora::runCommand(CommandHandler handler, CommandArgs args) {
    if (handler) handler(CommandContext{*this, args});
}

Zelmora& zelmoraOf(const CommandContext& context) { return dynamic_cast<Zelmora&>(context.commandGame); }

void Zelmora::clearLevel() {
    printLine("Clearing level...");
    resetMessengers();
    player->reset();
    // The entities, the records and handles, the avoidance space, then the effect requests;
    // then the view's own level state, sounds included.
    world->clear();
    view->resetLevel();
    reclaimMemory();
}

void Zelmora::startMission(const std::string& name) {
    reclaimMemory();
    Mission* found = findMission(name);
    if (!found) {
        printLine("No mission called " + name);
        return;
    }
    mission = found;
    mission->reset();
    // The switch comes with the next frame's state update.
    state->next = briefingFor(*mission);
}

bool Zelmora::mayRunScriptLine(const std::string& name) {
    if (quitRequested() || scriptLinesLeft < 0) return false;
    if (scriptLinesLeft == 0) {
        printLine("Error, script " + name + " stopped: one script run, with the scripts it runs, may run " +
                  toString(static_cast<int32_t>(maxScriptLines)) + " lines at most");
        scriptLinesLeft = -1;
        return false;
    }
    --scriptLinesLeft;
    return true;
}

void Zelmora::runScript(const std::string& name) {
    std::string path = "scripts/" + name + ".txt";
    if (scriptDepth == 0) scriptLinesLeft = maxScriptLines;
    if (scriptLinesLeft < 0) return;
    if (scriptDepth >= maxScriptDepth) {
        printLine("Error, scripts nested too deeply to run " + path);
        return;
    }
    bool found = false;
    std::string text = readFile(path, found);
    if (!found) {
        printLine("Error, could not find script " + path);
        return;
    }
    printLine("Running script " + name);
    ++scriptDepth;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{scriptDepth};
    for (const std::string& line : splitTextLines(text)) {
        if (line.empty()) continue;
        if (!mayRunScriptLine(name)) return;
        printLine("- " + line);
        CommandArgs args;
        CommandEntry entry = parseCommand(line, commands, args);
        runCommand(entry.handler, std::move(args));
    }
}

}  // namespace zelmora
