#include "game/zelmora.h"

#include <GL/glew.h>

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
#include "framework/sound.h"
#include "framework/utils.h"
#include "framework/screenFader.h"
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
#include "presentation/effects.h"
#include "presentation/islandRenderer.h"
#include "presentation/rocketRenderer.h"

namespace zelmora {

namespace {

// The level's sounds: every one ends at a level clear, and the view's next sound update
// deletes them.
class LevelSounds : public LevelPart {
public:
    void clearLevel() override { removeAllSounds(); }
};

}  // namespace

Zelmora::Zelmora() = default;
Zelmora::~Zelmora() = default;

void Zelmora::init(Screen window) {
    resetMessengers();
    Game::init(window);
    commands = commandTable();
    screen = window;
    // Not built yet: the rest of the view is created and initialised with the screen here.
    initGui(screen);
    gui = std::make_unique<Gui>();
    fader = std::make_unique<ScreenFader>();
    world = std::make_unique<World>(stepSize);
    physics = world->physics.get();
    initResourceCache();
    // Every aircraft made from now on gets its computer pilot, every turret its gunner.
    installPilots();
    // ... and its renderer.
    installAircraftRenderer();
    installIslandRenderer();
    installRocketRenderer();
    avoidanceSpace = &world->attach(std::make_unique<AvoidanceSpace>());
    world->attach(std::make_unique<LevelSounds>());
    player = std::make_unique<Player>();
    registerMissions();
    // The title screen is the first screen: it fades in over the fly-by it starts.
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

void Zelmora::updateView(float) {
    // Not built yet: the view updates here with the time, the player and the pause flag, and
    // turns the frame's effect requests into flames, particles and sounds. Until it does, they
    // are dropped here, so that a long fight does not pile them up.
    dropEffectRequests();
}

void Zelmora::realTimeUpdate(float dt) {
    // Hover and clicks of the overlay tree, also while paused: a menu's choice asks for its
    // screen change here, which takes effect at the next frame's state update. Not built yet:
    // the rest of the view's real-time update runs here too, and hands the target manager the
    // scene's camera; until then a held Tab has no view to pick from.
    gui->update(dt);
    fader->update(dt);
    player->targetManager->update(dt, nullptr);
}

void Zelmora::draw() {
    // Not built yet: the view draws the frame here for the player. Until it does the frame is
    // black, so that the console panel drawn on top does not pile up over earlier frames. The
    // overlays lie over the scene.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gui->render(screen);
    fader->draw(screen);
}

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
    // The entities, the records and handles, the avoidance space, then the effect requests; the
    // rest of the view's level state joins the world's clear as a part of its own.
    world->clear();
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
    // Not built yet: the mission's briefing screen becomes the current screen's successor here.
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
