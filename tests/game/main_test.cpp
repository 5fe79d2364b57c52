#include "game/main.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/log.h"

namespace zelmora {
namespace {

// Records every hook the loop calls, with its time argument.
class RecordingGame : public Game {
public:
    std::vector<std::string> calls;
    float simulatedResult = -1.0f;

    void note(const std::string& name, float t) { calls.push_back(name + " " + toString(t)); }
    void updateState(float t) override { note("state", t); }
    void handleMouse(float t) override { note("mouse", t); }
    void realTimeUpdate(float dt) override { note("realtime", dt); }
    float simulate(float dt) override {
        note("simulate", dt);
        return simulatedResult < 0 ? dt : simulatedResult;
    }
    void updateView(float t) override { note("view", t); }
    void draw() override { calls.push_back("draw"); }
};

TEST(FrameLoop, LongFrameIsCappedForTheGameButNotForTheCounter) {
    RecordingGame game;
    FrameLoop loop(game, 1000000);
    float real = loop.update(1250000);
    loop.finish(real);
    EXPECT_FLOAT_EQ(real, 0.25f);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"state 0", "mouse 0", "realtime 0.1",
                                                    "simulate 0.1", "view 0.1", "draw"}));
    EXPECT_FLOAT_EQ(loop.counter.sum, 0.25f);
    EXPECT_EQ(loop.counter.count, 1);
    EXPECT_FLOAT_EQ(loop.simulated, 0.1f);
}

TEST(FrameLoop, CapBoundary) {
    EXPECT_FLOAT_EQ(capFrameTime(0.05f), 0.05f);
    EXPECT_FLOAT_EQ(capFrameTime(0.1f), 0.1f);
    EXPECT_FLOAT_EQ(capFrameTime(0.1001f), 0.1f);
    EXPECT_FLOAT_EQ(capFrameTime(0.0f), 0.0f);
}

TEST(FrameLoop, PausedSimulatesNothingButRealTimeRuns) {
    RecordingGame game;
    game.paused = true;
    FrameLoop loop(game, 0);
    loop.update(20000);
    game.calls.clear();
    loop.update(40000);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"state 0", "mouse 0", "realtime 0.02",
                                                    "simulate 0", "view 0", "draw"}));
}

TEST(FrameLoop, SimulatedTimeReachesTheNextFrame) {
    RecordingGame game;
    game.simulatedResult = 0.03f;
    FrameLoop loop(game, 0);
    loop.update(35000);
    game.calls.clear();
    loop.update(70000);
    EXPECT_EQ(game.calls.front(), "state 0.03");
    EXPECT_EQ(game.calls.at(1), "mouse 0.03");
    EXPECT_EQ(game.calls.back(), "draw");
    EXPECT_EQ(game.calls.at(4), "view 0.03");
}

TEST(FrameLoop, FrameTimeTextShowsThePreviousFramesValue) {
    RecordingGame game;
    FrameLoop loop(game, 0);
    uint64_t reading = 0;
    for (int frame = 0; frame < 19; ++frame) {
        EXPECT_FLOAT_EQ(game.frameTime, 1.0f) << frame;
        reading += 20000;
        loop.finish(loop.update(reading));
    }
    EXPECT_NEAR(game.frameTime, 20.0f, 1e-3);
}

}  // namespace
}  // namespace zelmora
