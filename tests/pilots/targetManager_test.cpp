#include "pilots/targetManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/camera.h"
#include "framework/textOverlay.h"
#include "pilots/pilot_world.h"
#include "pilots/player.h"

namespace zelmora {
namespace {

using testing::PilotWorld;

// The player's aircraft P at the origin heading +X, and three others: A ahead, B to the right
// (+Z), C behind; in that list order.
class TargetManagerTest : public ::testing::Test {
protected:
    TargetManagerTest() { player.setAircraft(own); }

    TargetManager& targets() { return *player.targetManager; }
    // Which of the scene's aircraft is the target: "P", "A", "B", "C" or "-".
    std::string selected() {
        const Entity* t = targets().target();
        if (!t) return "-";
        for (auto [name, a] : {std::pair{"P", own}, {"A", a}, {"B", b}, {"C", c}})
            if (a == t) return name;
        return "?";
    }

    PilotWorld world;
    Player player;
    Aircraft* own = world.fighter(1, {0, 1000, 0}, {1, 0, 0});
    Aircraft* a = world.fighter(2, {1200, 1000, 0}, {1, 0, 0});
    Aircraft* b = world.fighter(2, {0, 1000, 800}, {1, 0, 0});
    Aircraft* c = world.fighter(1, {-900, 1000, 0}, {1, 0, 0});
};

TEST_F(TargetManagerTest, CyclingSkipsThePlayersOwnAircraftBothWays) {
    std::string seen;
    for (int i = 0; i < 4; ++i) {
        targets().cycle(+1);
        seen += selected();
    }
    EXPECT_EQ(seen, "ABCA");
    targets().cycle(-1);
    EXPECT_EQ(selected(), "C");
    targets().cycle(-1);
    EXPECT_EQ(selected(), "B");
}

TEST_F(TargetManagerTest, CyclingFromALostTargetStartsAtTheHead) {
    targets().setTarget(b);
    b->disable();
    targets().cycle(+1);
    EXPECT_EQ(selected(), "A");
}

TEST_F(TargetManagerTest, CyclingNeedsOthersAndAnAircraftOfOurOwn) {
    for (Aircraft* other : {a, b, c}) other->disable();
    targets().cycle(+1);
    EXPECT_EQ(selected(), "-");
    player.setAircraft(nullptr);
    targets().cycle(+1);
    EXPECT_FALSE(targets().hasTarget);
}

// A camera at the player's aircraft looking along d.
Camera lookingAlong(vector at, vector d) {
    Camera camera;
    camera.position = at;
    camera.forward = normalize(d);
    return camera;
}

TEST_F(TargetManagerTest, TabPicksTheAircraftNearestTheViewCentre) {
    struct Scene {
        const char* name;
        Aircraft* before;   // the target when Tab goes down
        vector look;        // the camera's direction
        float held;         // seconds until Tab comes up
        const char* after;  // the target then
    } scenes[] = {
        {"a press without a target picks at once", nullptr, {1, 0, 0.1f}, 1.0f / 64, "A"},
        {"a press picks to the right", nullptr, {0.1f, 0, 1}, 1.0f / 64, "B"},
        {"a long hold re-selects", a, {0, 0, 1}, 0.3f, "B"},
        {"a tap drops the target", a, {0, 0, 1}, 0.1f, "-"},
        {"a long hold behind picks our own side too", b, {-1, 0, 0}, 0.3f, "C"},
        {"nothing within 60 degrees clears the target", a, {0, 1, 0}, 0.3f, "-"},
        {"at 70 degrees off nothing is picked", nullptr, {1, 0, -2.75f}, 1.0f / 64, "-"},
    };
    for (const Scene& s : scenes) {
        targets().setTarget(s.before);
        const Camera camera = lookingAlong(own->position(), s.look);
        targets().tabPressed();
        for (float t = 0; t < s.held - 1e-4f; t += 1.0f / 64) targets().update(1.0f / 64, &camera);
        targets().tabReleased();
        EXPECT_EQ(selected(), s.after) << s.name;
        EXPECT_EQ(targets().hasTarget, targets().selectedId != 0) << s.name;
        EXPECT_FALSE(targets().tabHeld) << s.name;
    }
}

TEST_F(TargetManagerTest, NoCameraOrAnAircraftAtTheCameraGivesNoNaNAndNoPick) {
    targets().tabPressed();
    targets().update(1.0f / 64, nullptr);
    EXPECT_EQ(selected(), "-");
    // The camera right at A: A has no direction from it; B is the one ahead.
    const Camera camera = lookingAlong(a->position(), {-1.2f, 0, 0.8f});
    targets().update(1.0f / 64, &camera);
    EXPECT_EQ(selected(), "B");
}

TEST_F(TargetManagerTest, ADestroyedTargetKeepsItsIdButNoLongerResolves) {
    targets().setTarget(a);
    a->disable();
    EXPECT_EQ(targets().target(), nullptr);
    EXPECT_EQ(targets().targetId(), a->id);
    EXPECT_EQ(targets().infoFor(), "");
}

TEST_F(TargetManagerTest, ThePanelNamesTheTargetItsRangeAndClockPosition) {
    auto panel = std::make_shared<TextOverlay>();
    targets().updateInfo(*panel);
    EXPECT_EQ(targets().infoText, "");
    targets().setTarget(b);
    targets().updateInfo(*panel);
    EXPECT_EQ(targets().infoText, b->name + "\n800 yards\nRight, 3 o'clock\n");
    PilotWorld::pilot(b).goDown();
    EXPECT_EQ(targets().infoFor(), b->name + "\n800 yards\nRight, 3 o'clock\n(going down)\n");
    // At range zero the text stays a number.
    a->setPosition(own->position());
    targets().setTarget(a);
    EXPECT_EQ(targets().infoFor().find("nan"), std::string::npos);
    EXPECT_NE(targets().infoFor().find("\n0 yards\n"), std::string::npos);
}

}  // namespace
}  // namespace zelmora
