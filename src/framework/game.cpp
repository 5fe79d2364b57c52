#include "framework/game.h"

#include <SDL/SDL.h>
#include <malloc.h>

#include <csignal>

#include "framework/entity.h"

namespace zelmora {

namespace {
int reclamations = 0;
volatile std::sig_atomic_t quitSignal = 0;
}  // namespace

void noteQuitSignal() { quitSignal = 1; }

bool quitSignalled() { return quitSignal != 0; }

void reclaimMemory() {
    ++reclamations;
    malloc_trim(0);
}

int reclamationCount() { return reclamations; }

void Game::init(Screen) {}
float Game::simulate(float) { return 0.0f; }
void Game::physicsStep(float) {}
void Game::updateState(float) {}
void Game::updateView(float) {}
void Game::realTimeUpdate(float) {}
void Game::draw() {}
void Game::removeDead() { Entity::removeDead(); }
void Game::handleMouse(float) {}
KeyCommands Game::keyCommands() { return {}; }
void Game::runCommand(CommandHandler, CommandArgs) {}

void Game::pause() {
    if (!paused) reclaimMemory();
    paused = true;
}

void Game::unpause() {
    if (paused) reclaimMemory();
    paused = false;
}

void Game::togglePause() {
    if (paused) unpause();
    else pause();
}

void Game::openConsole() {
    SDL_EnableUNICODE(1);
    consoleOpen = true;
}

void Game::quit() { quitting = true; }

bool Game::quitRequested() const { return quitting || quitSignalled(); }

}  // namespace zelmora
