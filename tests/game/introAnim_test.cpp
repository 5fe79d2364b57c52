#include "game/introAnim.h"

#include <gtest/gtest.h>

#include "flight/aircraft.h"
#include "framework/entity.h"
#include "game/zelmora.h"
#include "pilots/ai.h"
#include "pilots/variousAI.h"
#include "presentation/cameras.h"
#include "support/testing.h"

namespace zelmora {
namespace {

MenuHover hoverOn(TitleItem item) {
    MenuHover hover{};
    hover[static_cast<int>(item)] = true;
    return hover;
}

TEST(IntroPhase, TracksForMoreThanTwoPointThreeSecondsThenBlendsForOne) {
    struct Case {
        int phase;
        float elapsed, blendElapsed;
        int next;
    };
    for (const Case& c : {Case{0, 0.0f, 0, 0}, Case{0, 2.3f, 0, 0}, Case{0, 2.3125f, 0, 1},
                          Case{1, 3.0f, 0.5f, 1}, Case{1, 3.3f, 1.0f, 2}, Case{2, 100, 0, 2},
                          Case{2, 0, 0, 2}}) {
        EXPECT_EQ(nextIntroPhase(c.phase, c.elapsed, c.blendElapsed), c.next)
            << c.phase << " " << c.elapsed << " " << c.blendElapsed;
    }
}

TEST(IntroPhase, EachPhaseFilmsWithItsCamera) {
    EXPECT_EQ(introCameraFor(0), IntroCameraChoice::tracking);
    EXPECT_EQ(introCameraFor(1), IntroCameraChoice::transition);
    EXPECT_EQ(introCameraFor(2), IntroCameraChoice::intro);
}

TEST(IntroSteering, EachHoveredItemHasItsManoeuvre) {
    struct Case {
        MenuHover hover;
        float height;
        float bank, climbRate;
    };
    const Case cases[] = {
        {MenuHover{}, 150, 0, 0},
        {MenuHover{}, 140, 0, 10},
        {MenuHover{}, 300, 0, -50},  // back down at no more than 50 m/s
        {MenuHover{}, 0, 0, 50},
        {hoverOn(TitleItem::missions), 150, 0, 0},  // the gun answers, not the controls
        {hoverOn(TitleItem::howToFly), 150, 0.85f, 0},
        {hoverOn(TitleItem::freeFlight), 120, -0.85f, 30},
        {hoverOn(TitleItem::credits), 400, 0, 65},
        {hoverOn(TitleItem::quit), 20, 0, -65},
    };
    for (const Case& c : cases) {
        const IntroSteering s = introSteering(c.hover, 150, c.height);
        EXPECT_FLOAT_EQ(s.bank, c.bank) << c.height;
        EXPECT_FLOAT_EQ(s.climbRate, c.climbRate) << c.height;
    }
}

TEST(IntroSteering, OneBurstPerEntryOfTheMouse) {
    bool armed = true;
    const bool hovered[] = {true, true, true, false, false, true, true};
    const bool bursts[] = {true, false, false, false, false, true, false};
    for (size_t i = 0; i < std::size(hovered); ++i)
        EXPECT_EQ(startsIntroBurst(hovered[i], armed), bursts[i]) << i;
}

// The fly-by over the real data: the world of the script "intro" and two Meteors.
class IntroAnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::CaptureStdout quiet;
        game.init(Screen());
        ASSERT_NE(game.intro, nullptr);
    }
    IntroAnim& intro() { return *game.intro; }
    Zelmora game;
};

TEST_F(IntroAnimTest, ThePairFliesUnderTheirOwnPilots) {
    Aircraft* lead = intro().lead();
    Aircraft* wingman = intro().wingman();
    ASSERT_NE(lead, nullptr);
    ASSERT_NE(wingman, nullptr);
    EXPECT_EQ(lead->position().y, 150.0f);
    EXPECT_EQ(lead->position().x, 300.0f);
    auto* leadPilot = dynamic_cast<AI*>(lead->ai.get());
    auto* wingPilot = dynamic_cast<AI*>(wingman->ai.get());
    ASSERT_NE(leadPilot, nullptr);
    ASSERT_NE(wingPilot, nullptr);
    auto* autopilot = dynamic_cast<SimpleAutopilotAI*>(leadPilot->behaviour.get());
    ASSERT_NE(autopilot, nullptr);
    EXPECT_FLOAT_EQ(autopilot->altitude, 150);
    EXPECT_FALSE(autopilot->holdAltitude);
    auto* formation = dynamic_cast<FormationAI*>(wingPilot->behaviour.get());
    ASSERT_NE(formation, nullptr);
    EXPECT_EQ(formation->leaderId, lead->id);
    EXPECT_FLOAT_EQ(formation->offset.x, -40);
    EXPECT_FLOAT_EQ(formation->offset.z, 15);
}

TEST_F(IntroAnimTest, TheLeaderAnswersTheHoveredItemAndLevelsOut) {
    auto* autopilot = dynamic_cast<SimpleAutopilotAI*>(
        dynamic_cast<AI*>(intro().lead()->ai.get())->behaviour.get());
    ASSERT_NE(autopilot, nullptr);
    intro().menuHover = hoverOn(TitleItem::howToFly);
    intro().update(1.0f / 64);
    EXPECT_FLOAT_EQ(autopilot->bank, 0.85f);
    intro().menuHover = hoverOn(TitleItem::missions);
    intro().update(1.0f / 64);
    EXPECT_FLOAT_EQ(autopilot->bank, 0);
    EXPECT_TRUE(autopilot->firing);
    EXPECT_GE(autopilot->burstTimer, 0.3f);
    EXPECT_LE(autopilot->burstTimer, 0.6f);
    intro().holdAltitude();
    EXPECT_TRUE(autopilot->holdAltitude);
}

TEST_F(IntroAnimTest, PhasesFollowTheUpdateTime) {
    EXPECT_EQ(intro().filming, intro().trackingCamera);
    EXPECT_FLOAT_EQ(intro().trackingCamera->position.y, 145);
    EXPECT_EQ(intro().trackingCamera->trackedId, intro().leadId);
    for (int i = 0; i < 147; ++i) intro().update(1.0f / 64);  // 2.296875 s
    EXPECT_EQ(intro().phase, 0);
    intro().update(1.0f / 64);
    EXPECT_EQ(intro().phase, 1);
    ASSERT_NE(intro().transitionCamera, nullptr);
    EXPECT_EQ(intro().filming, intro().transitionCamera);
    EXPECT_EQ(intro().transitionCamera->to, intro().introCamera);
    intro().update(0);  // paused: the blend stands still
    for (int i = 0; i < 63; ++i) intro().update(1.0f / 64);
    EXPECT_EQ(intro().phase, 1);
    intro().update(1.0f / 64);
    EXPECT_EQ(intro().phase, 2);
    EXPECT_EQ(intro().filming, intro().introCamera);
}

// The aircraft may go with a level clear or the console's kill: the fly-by then steers nothing
// and never touches what is freed.
TEST_F(IntroAnimTest, GoneAircraftAreNeverTouched) {
    {
        testing::CaptureStdout quiet;
        game.clearLevel();
    }
    EXPECT_EQ(intro().lead(), nullptr);
    EXPECT_EQ(intro().wingman(), nullptr);
    intro().menuHover = hoverOn(TitleItem::credits);
    intro().update(1.0f / 64);
    intro().holdAltitude();
    intro().restart();
    intro().removeWingman();
    intro().removeWingman();
    EXPECT_EQ(intro().wingmanId, 0);
}

TEST_F(IntroAnimTest, TheRemovedWingmanGoesAtTheEndOfTheFrame) {
    const int32_t id = intro().wingmanId;
    intro().removeWingman();
    EXPECT_EQ(intro().wingman(), nullptr);
    game.removeDead();
    EXPECT_EQ(Entity::registered(id), nullptr);
    EXPECT_NE(intro().lead(), nullptr);
}

}  // namespace
}  // namespace zelmora
