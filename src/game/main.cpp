#include "game/main.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/console.h"
#include "framework/entity.h"
#include "framework/font.h"
#include "framework/input.h"
#include "framework/log.h"
#include "framework/mesh.h"
#include "framework/music.h"
#include "framework/physics.h"
#include "framework/renderToTexture.h"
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
// The frame loop answers between frames; should one frame not end in time (whatever the console
// asked of it), the alarm ends the program anyway, so that a quit signal is never ignored.
constexpr suseconds_t quitAnswerMicroseconds = 900000;

void setQuitAlarm(suseconds_t microseconds) {
    itimerval timer{};
    timer.it_value.tv_usec = microseconds;
    setitimer(ITIMER_REAL, &timer, nullptr);
}

void onQuitSignal(int) {
    if (!quitSignalled()) setQuitAlarm(quitAnswerMicroseconds);
    noteQuitSignal();
}

void onUnansweredQuit(int) {
    static const char text[] = "The game did not stop within a second of the quit signal; ending now\n";
    ssize_t written = write(STDERR_FILENO, text, sizeof text - 1);
    (void)written;
    _exit(1);
}

void installQuitSignals() {
    std::signal(SIGINT, onQuitSignal);
    std::signal(SIGTERM, onQuitSignal);
    std::signal(SIGALRM, onUnansweredQuit);
}

// The libraries are linked when the program is built; only the physics engine needs starting.
void loadSharedLibraries() { initPhysicsEngine(); }

void shutdownLibraries() {
    shutDownPhysicsEngine();
    // The video driver was started on its own (startVideo), so SDL_Quit would not stop it.
    SDL_VideoQuit();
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

// Only the X driver of the window library gives OpenGL here. Left to choose, the library falls
// back to a text-mode driver when no X display answers: it writes escape codes over the terminal
// and only then finds that it has no OpenGL.
void startVideo() {
    if (SDL_VideoInit("x11", 0) == 0) return;
    throw std::runtime_error(std::string("No display found: the game opens its window on an X display, and none "
                                         "answered (") +
                             SDL_GetError() + ")");
}

Screen openScreen() {
    Screen screen;
    if (fullscreenMode) {
        probeDesktop();
        // A failed probe leaves no desktop shape to borrow; the window's own shape will do.
        screen.set(Settings::width, Settings::height, desktop.width > 0 ? desktop.aspect : 0.0f);
    } else {
        screen.set(Settings::width, Settings::height, 0.0f);
    }
    // The view draws the scene into the post-processing pass's off-screen target, which has a
    // depth buffer of its own, so the window needs none; and into a window without one the
    // software renderer lays the finished picture several times faster. A driver without frame
    // buffer objects draws the scene into the window itself, which must then have one.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    screen.openWindow("Zelmora", fullscreenMode);
    if (!offScreenTargetsAvailable()) {
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        screen.openWindow("Zelmora", fullscreenMode);
    }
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
    while (!game.quitting && !quitSignalled()) runFrame(loop, screen);
    if (!quitSignalled()) return;
    // Answered: the normal shut-down follows, however long it takes.
    setQuitAlarm(0);
    game.quit();
}

}  // namespace

int runGame(const Play& play) {
    ShutdownSteps shutdown;
    loadSharedLibraries();
    shutdown.add(shutdownLibraries);
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO);
    startVideo();
    readSettings();
    bool soundFlag = !noSounds;
    bool musicFlag = !noMusic;
    Screen screen = openScreen();
    // On from the start: the window library translates a key when it queues it, so the keys
    // typed in the frame that opens the console reach the typed line too.
    SDL_EnableUNICODE(1);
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
    // Declared after the game, so that it runs first on every way out, while the context and
    // the view both exist.
    struct ViewRelease {
        Zelmora& game;
        ~ViewRelease() {
            if (game.view) game.view->release();
        }
    } viewRelease{game};
    game.music = std::make_unique<Music>("Brenn-uranus.ogg");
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

float runFrame(FrameLoop& loop, const Screen& screen) { return runFrame(loop, screen, stopWatchMicroseconds()); }

float runFrame(FrameLoop& loop, const Screen& screen, uint64_t reading) {
    float realDt = loop.update(reading);
    drawOnTop(loop.game, screen);
    loop.finish(realDt);
    if (!loop.swapProbe) {
        SDL_GL_SwapBuffers();
        return realDt;
    }
    // A copy: a probe may replace the loop's own.
    const auto probe = loop.swapProbe;
    probe("finish", true);
    glFinish();
    probe("finish", false);
    probe("swap", true);
    SDL_GL_SwapBuffers();
    probe("swap", false);
    return realDt;
}

namespace {

// What ends the run goes to the log as well as to standard error, where a player who started
// the game from a terminal sees it.
void reportFatal(const std::string& message) {
    printLine(message);
    std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace

int runMain() {
    openLog();
    seedRandomFromClock();
    installQuitSignals();
    try {
        return runGame(playUntilQuit);
    } catch (const std::exception& error) {
        reportFatal(error.what());
    } catch (...) {
        reportFatal("Unknown error");
    }
    return 1;
}

}  // namespace zelmora
