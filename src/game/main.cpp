#include "game/main.h"

#include <GL/glew.h>
#include <SDL/SDL.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "framework/console.h"
#include "framework/entity.h"
#include "framework/font.h"
#include "framework/input.h"
#include "framework/log.h"
#include "framework/mesh.h"
#include "framework/music.h"
#include "framework/physics.h"
#include "framework/screen.h"
#include "framework/settings.h"
#include "framework/shaders.h"
#include "framework/sound.h"
#include "framework/texture.h"
#include "framework/utils.h"
#include "game/zelmora.h"

namespace zelmora {

namespace {

// The window library would turn these signals into the window-close event, which the game
// ignores by design; then nothing but SIGKILL could stop it. They end the run normally instead.
volatile std::sig_atomic_t quitSignalled = 0;

void onQuitSignal(int) { quitSignalled = 1; }

void installQuitSignals() {
    std::signal(SIGINT, onQuitSignal);
    std::signal(SIGTERM, onQuitSignal);
}

// The libraries are linked when the program is built; only the physics engine needs starting.
void loadSharedLibraries() { initPhysicsEngine(); }

void shutdownLibraries() {
    shutDownPhysicsEngine();
    SDL_Quit();
}

// Shut-down steps registered as start-up passes them, run last first whenever the run ends,
// also when an error escapes.
class ShutdownSteps {
public:
    ShutdownSteps() = default;
    ShutdownSteps(const ShutdownSteps&) = delete;
    ShutdownSteps& operator=(const ShutdownSteps&) = delete;
    ~ShutdownSteps() {
        for (auto step = steps.rbegin(); step != steps.rend(); ++step) (*step)();
    }
    void add(std::function<void()> step) { steps.push_back(std::move(step)); }

private:
    std::vector<std::function<void()>> steps;
};

Screen openScreen() {
    Screen screen;
    if (fullscreenMode) {
        probeDesktop();
        // A failed probe leaves no desktop shape to borrow; the window's own shape will do.
        screen.set(Settings::width, Settings::height, desktop.width > 0 ? desktop.aspect : 0.0f);
    } else {
        screen.set(Settings::width, Settings::height, 0.0f);
    }
    screen.openWindow("Zelmora", fullscreenMode);
    return screen;
}

void drawOnTop(Game& game, const Screen& screen) {
    enablePointMode();
    // Entities that died this frame go only now, after they were drawn.
    game.removeDead();
    screen.setOrtho();
    if (game.consoleOpen) drawConsole(screen);
    if (game.showFrameTime) drawFrameTime(game.frameTime, screen);
}

void playUntilQuit(Zelmora& game, const Screen& screen) {
    FrameLoop loop(game, stopWatchMicroseconds());
    while (!game.quitting && !quitSignalled) {
        runFrame(loop, screen);
        if (quitSignalled) game.quit();
    }
}

}  // namespace

int runGame(const Play& play) {
    ShutdownSteps shutdown;
    loadSharedLibraries();
    shutdown.add(shutdownLibraries);
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO);
    readSettings();
    bool soundFlag = !noSounds;
    bool musicFlag = !noMusic;
    Screen screen = openScreen();
    // The caches hold GL names: they are emptied while the context still exists.
    shutdown.add([] {
        shutdownMeshes();
        shutdownFonts();
        shutdownShaders();
        shutdownTextures();
    });
    SDL_WM_GrabInput(SDL_GRAB_ON);
    SDL_ShowCursor(0);
    createConsole(80, 20, 100, "typwrng.ttf", 13);
    printLine("Desktop width and height: " + toString(desktop.width) + " " +
              toString(desktop.height));
    checkExtensions();
    // Both run whatever the flags say: the flag only tells them whether to open their device.
    // Shut-down closes the mixer first, then deletes every sound source and buffer.
    initSound(soundFlag);
    shutdown.add(shutdownSound);
    initMusic(musicFlag);
    shutdown.add(closeMusic);

    Zelmora game;
    game.music = std::make_unique<Music>("Brenn-uranus.ogg", -1);
    game.init(screen);
    glFinish();
    reclaimMemory();

    play(game, screen);
    reclaimMemory();
    SDL_WM_GrabInput(SDL_GRAB_OFF);
    SDL_ShowCursor(1);
    return 0;
}

uint64_t stopWatchMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

float capFrameTime(float realDt) { return realDt < maxFrameTime ? realDt : maxFrameTime; }

float FrameLoop::update(uint64_t reading) {
    game.updateState(simulated);
    processEvents(game, simulated);
    float realDt = static_cast<float>(static_cast<double>(reading - lastReading) / 1e6);
    lastReading = reading;
    float dt = capFrameTime(realDt);
    game.realTimeUpdate(dt);
    simulated = game.simulate(game.paused ? 0.0f : dt);
    game.updateView(simulated);
    game.draw();
    return realDt;
}

void FrameLoop::finish(float realDt) { game.frameTime = counter.update(realDt); }

float runFrame(FrameLoop& loop, const Screen& screen) {
    float realDt = loop.update(stopWatchMicroseconds());
    drawOnTop(loop.game, screen);
    loop.finish(realDt);
    SDL_GL_SwapBuffers();
    return realDt;
}

int runMain() {
    openLog();
    seedRandomFromClock();
    installQuitSignals();
    try {
        return runGame(playUntilQuit);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "Unknown error\n");
    }
    return 1;
}

}  // namespace zelmora
