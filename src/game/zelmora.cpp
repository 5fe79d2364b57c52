#include "game/zelmora.h"

#include "framework/console.h"
#include "framework/parser.h"
#include "framework/utils.h"
#include "pilots/messenger.h"

namespace zelmora {

Zelmora::Zelmora() = default;
Zelmora::~Zelmora() = default;

void Zelmora::init(Screen screen) {
    resetMessengers();
    Game::init(screen);
    // The console command table is installed in `commands` here.
    // The view is created and initialised with the screen here.
    // The physics world with stepSize, its special kinds "explosion", "bullet", "rocket",
    // "island", the aircraft and rocket lists, the avoidance space, the player and the mission
    // registry follow, in that order.
    // The main menu becomes the first screen once it exists; until then the base screen with
    // its five keys is current.
    state = std::make_unique<State>();
    state->init(*this);
}

float Zelmora::simulate(float) {
    // The physics world steps here in fixed steps of stepSize, calling physicsStep before each;
    // then every entity updates, the avoidance space rebuilds its neighbours and the player
    // updates, all with the time actually simulated.
    return 0.0f;
}

void Zelmora::physicsStep(float) {
    // Every live aircraft applies its forces here, then every rocket.
}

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
    // The view updates here with the time, the player and the pause flag.
}

void Zelmora::realTimeUpdate(float) {
    // The view's real-time update, then the player's target manager, run here.
}

void Zelmora::draw() {
    // The view draws here for the player.
}

void Zelmora::handleMouse(float t) { state->handleMouse(t); }

KeyCommands Zelmora::keyCommands() { return state->keys; }

void Zelmora::runCommand(std::function<void()> handler, CommandArgs args) {
    Zelmora* outerGame = commandGame;
    CommandArgs outerArgs = std::move(commandArgs);
    commandGame = this;
    commandArgs = std::move(args);
    struct Restore {
        Zelmora* game;
        CommandArgs& args;
        ~Restore() {
            commandGame = game;
            commandArgs = std::move(args);
        }
    } restore{outerGame, outerArgs};
    if (handler) handler();
}

void Zelmora::clearLevel() {
    printLine("Clearing level...");
    resetMessengers();
    // The player is reset here; then every entity is killed and removed, the destroyed-aircraft
    // records and the aircraft handles are cleared, the avoidance space and the view's level
    // state are reset.
    reclaimMemory();
}

void Zelmora::startMission(const std::string&) {
    reclaimMemory();
    // The mission is looked up in the mission registry here, reset, and its briefing becomes
    // the current screen's successor.
}

void Zelmora::runScript(const std::string& name) {
    std::string path = "scripts/" + name + ".txt";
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
        printLine("- " + line);
        CommandArgs args;
        CommandEntry entry = parseCommand(line, commands, args);
        runCommand(entry.handler, std::move(args));
    }
}

}  // namespace zelmora
