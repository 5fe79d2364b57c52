// The README's pictures, taken from the whole game in this process under the test display at the
// game's own 640 by 400, on the player's way from the title: the patrol's briefing written to
// its end, and its mission flight once the fight is close.
// Frames run at fixed lengths from fixed seeds, so the pictures come out the same each time.
// They are kept as "screenshot_flight.png" and "screenshot_briefing.png"; `make screenshots`
// copies them into docs/.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "flight/aircraft.h"
#include "flight/cannon.h"
#include "framework/camera.h"
#include "framework/utils.h"
#include "game/briefingStates.h"
#include "game/missionStates.h"
#include "game/main.h"
#include "game/missionMenuState.h"
#include "game/zelmora.h"
#include "pilots/ai.h"
#include "pilots/player.h"
#include "pilots/targetManager.h"
#include "presentation/scene.h"
#include "presentation/view.h"
#include "support/gameProcess.h"
#include "support/overlays.h"
#include "support/testWindow.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using namespace testing;

constexpr int32_t width = 640;
constexpr int32_t height = 400;

// The game's frame loop on a clock that advances by exactly `seconds` a frame.
class SteadyFrames {
public:
    SteadyFrames(Zelmora& game, const Screen& screen) : screen(screen), loop(game, reading) {}
    void run(float seconds, int frames = 1) {
        for (int i = 0; i < frames; ++i) runFrame(loop, screen, reading += microseconds(seconds));
    }
    // A frame of the game without its drawing, for the stretches no picture is taken of.
    void runUndrawn(Zelmora& game, float seconds) {
        game.updateState(seconds);
        game.realTimeUpdate(seconds);
        game.updateView(game.simulate(seconds));
        game.removeDead();
        reading += microseconds(seconds);
        loop.lastReading = reading;
    }
    void runUndrawnFor(Zelmora& game, float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 32) runUndrawn(game, 1.0f / 32);
    }
    // One more frame, kept under that name before its swap.
    void keep(float seconds, const std::string& file) {
        loop.update(reading += microseconds(seconds));
        keepPicture(screen, file);
    }

private:
    static uint64_t microseconds(float seconds) { return uint64_t(seconds * 1e6f); }
    const Screen& screen;
    uint64_t reading = 1000000;
    FrameLoop loop;
};

// The game whole in this process, at the README's size, from fixed seeds.
void playGame(const std::function<void(Zelmora&, const Screen&)>& play) {
    TempDir dir;
    dir.write("settings.txt", "resolution 640 400\nnomusic\n");
    linkDataTree(dir);
    seedRandom(1950);
    seedPresentationRandom(1950);
    CaptureStdout quiet;
    runGame(play);
}

// The nearest aircraft of the other side, null when none flies.
Aircraft* nearestEnemy(const Aircraft& own) {
    Aircraft* nearest = nullptr;
    for (Aircraft* other : liveAircraft())
        if (other->faction != own.faction &&
            (!nearest || length(other->position() - own.position()) < length(nearest->position() - own.position())))
            nearest = other;
    return nearest;
}

// Where the camera shows the world point p, or nothing when it is behind the camera or near the
// picture's edges.
std::optional<vector> wellInPicture(const Camera& camera, const Screen& screen, vector p) {
    if (dot(p - camera.position, camera.forward) <= 0) return std::nullopt;
    const vector pixel = projectToPixel(camera, screen, p);
    if (pixel.x < width * 0.15f || pixel.x > width * 0.85f || pixel.y < height * 0.35f || pixel.y > height * 0.9f)
        return std::nullopt;
    return pixel;
}

// The two aircraft of a turning fight close together, both in the picture of the camera that
// looks past the player's aircraft at its target, neither hiding the other.
bool fightInView(const Aircraft& own, const Aircraft& enemy, const Camera& camera, const Screen& screen) {
    const float range = length(enemy.position() - own.position());
    if (range < 50 || range > 220) return false;
    const auto ownPixel = wellInPicture(camera, screen, own.position());
    const auto enemyPixel = wellInPicture(camera, screen, enemy.position());
    return ownPixel && enemyPixel && length(*ownPixel - *enemyPixel) > 90;
}

// Runs the patrol's mission flight until the fight is close and in view, then keeps it. False
// when it never came, or the player was lost first.
bool keepTheFight(Zelmora& game, const Screen& screen, SteadyFrames& frames) {
    Aircraft* own = game.player->aircraft();
    if (!own) return false;
    const int32_t ownId = own->id;
    // Hands off the mouse: the player's own pilot flies the fight.
    AI* pilot = pilotOf(*own);
    pilot->attack();
    pilot->setTarget(0);
    pilot->order = "choose_enemy_plane";
    TargetManager& targets = *game.player->targetManager;
    Scene& scene = *game.view->scene;
    // The Sukhois come in from 9 km away, and the fight takes its time: the flight runs undrawn
    // until the moment comes, then the frames before the picture are drawn.
    for (float t = 0; t < 180; t += 1.0f / 32) {
        frames.runUndrawn(game, 1.0f / 32);
        own = Entity::getAs<Aircraft>(ownId);
        if (!own) return false;
        Aircraft* enemy = nearestEnemy(*own);
        if (!enemy || length(enemy->position() - own->position()) > 220) continue;
        // The enemy selected, and the view locked on it, as the player does with Q and Shift.
        for (int i = 0; i < 8 && targets.targetId() != enemy->id; ++i) targets.cycle(+1);
        scene.lockTarget = targets.targetId() == enemy->id;
        if (!scene.lockTarget) continue;
        frames.runUndrawn(game, 1.0f / 64);
        if (!fightInView(*own, *enemy, *scene.camera, screen)) continue;
        // The computer pilot pulls harder than a player's eyes take: the picture is what a
        // player sees who has not greyed out.
        game.player->blackout = game.player->redout = 0;
        frames.run(1.0f / 64, 4);
        enemy = nearestEnemy(*own);
        if (enemy && targets.targetId() == enemy->id && fightInView(*own, *enemy, *scene.camera, screen)) {
            frames.keep(1.0f / 64, "screenshot_flight.png");
            return true;
        }
    }
    return false;
}

// The player's way from the title: Missions, Next (the map opens on the training flight), Start
// mission, the board written to its end, Start mission again, and the flight to the fight.
TEST(Screenshots, ThePatrolFromItsBriefingToTheFight) {
    bool briefed = false, launched = false, fought = false;
    playGame([&](Zelmora& game, const Screen& screen) {
        SteadyFrames frames(game, screen);
        // Each screen fades in before its buttons take a click.
        frames.runUndrawnFor(game, 2);
        if (!clickButton(*game.view->gui, "Missions")) return;
        frames.runUndrawnFor(game, 3);
        if (!dynamic_cast<MissionMenuState*>(game.state.get()) || !clickButton(*game.view->gui, "Next")) return;
        frames.runUndrawnFor(game, 1);
        if (!clickButton(*game.view->gui, "Start mission")) return;
        frames.runUndrawnFor(game, 2);
        auto* briefing = dynamic_cast<BriefingState*>(game.state.get());
        if (!briefing) return;
        for (float t = 0; t < 30 && briefing->nextElement < briefing->elements.size(); t += 1.0f / 32)
            frames.runUndrawn(game, 1.0f / 32);
        briefed = briefing->nextElement == briefing->elements.size() && !briefing->elements.empty();
        frames.runUndrawnFor(game, 1);
        frames.run(1.0f / 32, 2);
        frames.keep(1.0f / 32, "screenshot_briefing.png");
        if (!clickButton(*game.view->gui, "Start mission")) return;
        frames.runUndrawnFor(game, 2);
        launched = dynamic_cast<MissionState*>(game.state.get()) != nullptr;
        if (launched) fought = keepTheFight(game, screen, frames);
    });
    EXPECT_TRUE(briefed) << "the briefing was not reached from the title, or not written to its end";
    EXPECT_TRUE(launched) << "the briefing's Start mission did not start the mission flight";
    EXPECT_TRUE(fought) << "the fight never came close enough into view";
}

}  // namespace
}  // namespace zelmora
