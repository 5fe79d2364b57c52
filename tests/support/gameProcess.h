// The real game binary started in a temporary directory under the test display, for the
// tests that run the game as a player starts it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "support/testing.h"

namespace zelmora::testing {

// The game reads its data from the working directory: shows the directory the run directory's
// tree, except the folders the test has written itself.
void linkDataTree(const TempDir& dir);

// Environment variables set for the game process alone; the test's own stay as they are.
using Environment = std::vector<std::pair<std::string, std::string>>;

// The game process, started under `timeout -k 5 N` so that a hung game cannot outlive the test;
// a test that ends early kills the game with it.
class GameProcess {
public:
    // The game ends after `seconds` at the latest.
    explicit GameProcess(const TempDir& dir, const Environment& environment = {}, int seconds = 30);
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Waits until the log holds `text`, or the game has ended, or 20 s have passed.
    bool waitForLog(const std::string& text);

    // Waits for the first level reset, the last step of the start-up log (keys typed before the
    // frame loop runs are lost), then until the frame
    // loop is seen running: the console that Backquote opens changes the screen, and a second
    // Backquote closes it again. False when the game ended or a step took longer than 10 s.
    bool waitForFrameLoop();

    // The exit status after SIGTERM, or -1 when the game did not end normally.
    int terminate();
    // Sends SIGTERM and waits at most `limit` for the game to end: its exit status, or -2 when
    // it still runs then (the destructor kills it).
    int terminateWithin(std::chrono::milliseconds limit);
    int waitForExit();

    // The game's own process (the time limit's child), or -1 while there is none.
    [[nodiscard]] pid_t gamePid() const;
    // The game's resident memory from /proc, in MiB; -1 when it cannot be read.
    [[nodiscard]] double residentMiB() const;

private:
    bool hasExited();

    const TempDir& dir_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool exited_ = false;
};

// The red (0..255) of one pixel of the whole test display, x from the left and y from the top,
// from a screenshot as the player sees it; -1 when no screenshot could be taken.
int screenRedAt(int x, int y);
// A digest of the whole test display's picture: it changes when anything on screen does.
std::string screenDigest();

// Waits, after something was done on the test display (a move, a press, a release of the
// mouse), until the game has taken it in: the game reads the mouse once a frame, before it
// takes the window's events, so on a screen that moves the third new picture comes from a frame
// that has read it. A still screen (a chalk board) shows only the game's answer, a button's
// colour, and then holds still: `quiet` of that ends the wait too, as it does on a screen that
// shows nothing new at all. At least `changes` new pictures are awaited, and at least `atLeast`
// passes. However slowly the frames come, the wait is for them, never for the wall clock alone.
void waitForFrames(int changes, std::chrono::milliseconds atLeast,
                   std::chrono::milliseconds quiet = std::chrono::milliseconds(2500));

}  // namespace zelmora::testing
