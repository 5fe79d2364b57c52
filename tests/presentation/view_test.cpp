#include "presentation/view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "flight/flight_world.h"
#include "flight/world.h"
#include "framework/camera.h"
#include "framework/globals.h"
#include "framework/gui.h"
#include "framework/messenger.h"
#include "framework/screenFader.h"
#include "framework/settings.h"
#include "framework/shaders.h"
#include "framework/sound.h"
#include "framework/log.h"
#include "presentation/scene.h"
#include "presentation/viewGlobals.h"
#include "support/testing.h"

namespace zelmora {
namespace {

// The g-force values are program-wide: every test leaves them as the player leaves them without
// an aircraft.
class GForce : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }
    // A view with its red-out tone, a clear red layer and the sound at full volume.
    void start() {
        testing::CaptureStdout quiet;
        initSound(false);
        // The real-time update rebuilds the tracers, which live in the world.
        world = std::make_unique<World>(0.01f);
        view = std::make_unique<View>();
        view->redoutTone = playSound("sine", true);
        view->redoutFader->fadeTo({0, 0, 0, 0}, 0);
        setSoundVolume(1, 0);
    }
    void stop() {
        blackout = redout = tunnelVision = 0;
        visibility = 1;
        view.reset();
        world.reset();
        shutdownSound();
    }
    std::unique_ptr<World> world;
    std::unique_ptr<View> view;
};

TEST_F(GForce, EffectsFollowBlackoutRedoutAndTunnelVision) {
    struct Case {
        float blackout, redout, tunnelVision;
        float volumeTarget;        // -1: the master volume is left alone
        Colour redTarget;     // alpha -1: the red layer is left alone
        float toneGain;
        float visibility;
    };
    const Case cases[] = {
        {0.5f, 0, 0, 0.35f, {0, 0, 0, -1}, 0, 1},
        // 1 - 1.3 x 0.85 is below nothing: held at 0.
        {0.85f, 0, 0, 0, {0, 0, 0, -1}, 0, 1},
        // Exactly 0.01 counts as no black-out: the red layer is updated instead.
        {0.01f, 0, 0, -1, {0, 0, 0, 0}, 0, 1},
        {0, 1, 0, -1, {0.5f, 0, 0, 1}, 0.1f, 1},
        {0, 0.5f, 0, -1, {0.25f, 0, 0, 0.5f}, 0.025f, 1},
        {0, 0, 0.3f, -1, {0, 0, 0, 0}, 0, 0.7f},
        // Black-out and red-out together: the volume closes in, the red layer waits.
        {0.2f, 0.6f, 0.1f, 0.74f, {0, 0, 0, -1}, 0.036f, 0.9f},
    };
    for (const Case& c : cases) {
        stop();
        start();
        blackout = c.blackout;
        redout = c.redout;
        tunnelVision = c.tunnelVision;
        const Colour redBefore = view->redoutFader->targetColour;
        view->updateGForceEffects(0.01f, nullptr);
        const std::string where = "blackout " + toString(c.blackout) + ", redout " + toString(c.redout);
        EXPECT_NEAR(visibility, c.visibility, 1e-6f) << where;
        if (c.volumeTarget < 0) {
            EXPECT_EQ(masterGainTarget, 1.0f) << where;
        } else {
            EXPECT_NEAR(masterGainTarget, c.volumeTarget, 1e-6f) << where;
            // Over a second from full gain.
            EXPECT_NEAR(masterGainRate, 1 - c.volumeTarget, 1e-6f) << where;
        }
        const Colour redAfter = view->redoutFader->targetColour;
        if (c.redTarget.a < 0) {
            EXPECT_EQ(redAfter, redBefore) << where;
        } else {
            EXPECT_NEAR(redAfter.r, c.redTarget.r, 1e-6f) << where;
            EXPECT_NEAR(redAfter.g, c.redTarget.g, 1e-6f) << where;
            EXPECT_NEAR(redAfter.b, c.redTarget.b, 1e-6f) << where;
            EXPECT_NEAR(redAfter.a, c.redTarget.a, 1e-6f) << where;
            EXPECT_FLOAT_EQ(view->redoutFader->duration, 0.5f) << where;
        }
        auto tone = view->redoutTone.lock();
        ASSERT_NE(tone, nullptr) << where;
        EXPECT_NEAR(tone->gain, c.toneGain, 1e-6f) << where;
    }
}

// The fade restarts every frame towards red-out, so the layer closes in without ever arriving.
TEST_F(GForce, RedLayerClosesInOverHalfASecond) {
    redout = 1;
    for (int frame = 0; frame < 32; ++frame) view->realTimeUpdate(1.0f / 64, nullptr);
    const Colour shown = view->redoutFader->currentColour;
    EXPECT_GT(shown.a, 0.55f);
    EXPECT_LT(shown.a, 0.75f);
    EXPECT_NEAR(shown.r, 0.5f * shown.a, 1e-5f) << "dark red all the way";
}

// The red layer starts black with the view and drains on the frame time, paused or not: a
// window test that compares paused pictures waits 3.5 s of frames for it to be drawn no more,
// whatever the frame rate (the loop's longest frame, 0.1 s, included).
TEST_F(GForce, OpeningBlackOfTheRedLayerIsGoneAfterThreeAndAHalfSeconds) {
    for (const float frameTime : {1.0f / 64, 1.0f / 32, 0.1f}) {
        view->redoutFader->fadeTo({0, 0, 0, 1}, 0);
        view->realTimeUpdate(frameTime, nullptr);
        EXPECT_TRUE(view->redoutFader->visible()) << frameTime;
        const int frames = static_cast<int>(std::lround(3.5f / frameTime));
        for (int frame = 1; frame < frames; ++frame) view->realTimeUpdate(frameTime, nullptr);
        EXPECT_FALSE(view->redoutFader->visible())
            << frameTime << " s frames: alpha " << view->redoutFader->currentColour.a;
    }
}

// A tone the sound system has ended is never touched.
TEST_F(GForce, AnEndedToneIsSkipped) {
    removeAllSounds();
    Camera camera;
    updateSounds(camera, 0.01f, false);
    ASSERT_TRUE(view->redoutTone.expired());
    redout = 1;
    view->updateGForceEffects(0.01f, nullptr);
    EXPECT_EQ(liveSoundCount(), 0u);
}

TEST(DamagedFlash, OnlyAHitOnThePlayersAircraftSeenFromOnBoard) {
    struct Case {
        const char* word;
        int sourceId, playerAircraftId;
        bool onBoard, flashes;
    };
    const Case cases[] = {
        {"damaged", 7, 7, true, true},
        {"damaged", 7, 7, false, false},   // the external view
        {"damaged", 8, 7, true, false},    // another aircraft
        {"destroyed", 7, 7, true, false},  // another word
        {"damaged", 0, 0, true, false},    // no player aircraft
    };
    for (const Case& c : cases) {
        Announcement a;
        a.sourceId = c.sourceId;
        a.message = c.word;
        EXPECT_EQ(flashesScreen(a, c.playerAircraftId, c.onBoard), c.flashes)
            << c.word << " from " << c.sourceId << " for " << c.playerAircraftId;
    }
}

TEST(DamagedFlash, EachHitStartsTheFlashAgainAndTheInboxEmpties) {
    View view;
    view.scene->gunsightView = true;
    announce(3, "damaged");
    announce(4, "damaged");
    view.flashForHits(3);
    EXPECT_FLOAT_EQ(view.fader->flashTime, 0.08f);
    EXPECT_EQ(view.fader->flashColour, (Colour{1, 1, 1, 1}));
    EXPECT_TRUE(view.messenger->inbox.empty());
    view.fader->update(0.05f);
    announce(3, "damaged");
    view.flashForHits(3);
    EXPECT_FLOAT_EQ(view.fader->flashTime, 0.08f);
    view.scene->gunsightView = false;
    view.fader->update(0.1f);
    announce(3, "damaged");
    view.flashForHits(3);
    EXPECT_LE(view.fader->flashTime, 0.0f) << "from outside no flash";
    EXPECT_TRUE(view.messenger->inbox.empty());
}

TEST(ViewShaders, PointSpritesStandInForTheEffectAndSpeckleNames) {
    struct Case {
        bool pointSprites;
        const char* loaded;
        const char* notLoaded;
    };
    for (const Case& c : {Case{true, "Loading shader effect_ps...", "Loading shader effect...\r"},
                          Case{false, "Loading shader effect...", "effect_ps"}}) {
        testing::CaptureStdout out;
        shutdownShaders();
        usePointSprites = c.pointSprites;
        loadViewShaders();
        Shader* effect = getShader("effect");
        Shader* speckles = getShader("speckles");
        const std::string log = out.take();
        usePointSprites = false;
        shutdownShaders();
        EXPECT_NE(effect, nullptr);
        EXPECT_NE(speckles, nullptr);
        EXPECT_NE(log.find(c.loaded), std::string::npos) << log;
        EXPECT_EQ(log.find(c.notLoaded), std::string::npos) << log;
        EXPECT_EQ(log.find("Loading shader sky..."), log.rfind("Loading shader sky...")) << "once each";
    }
}

}  // namespace
}  // namespace zelmora
