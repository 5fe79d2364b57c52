/*
 * Drives the mission map screen without a player, clicking its menu items by their text and
 * stepping frames of chosen length, then reads the screen's own fields. Three plain tests check
 * the arithmetic for places, stepping and transparency on its own; the others share a fixture that
 * has already gone from the title to the map. A click or Escape only begins a change: the phase,
 * the progress or the screen fader carries it on, and the new state appears on a later frame, so
 * most tests advance time before they look.
 */
#include "game/missionMenuState.h"

#include <gtest/gtest.h>

#include "flight/aircraft.h"
#include "flight/cannon.h"
#include "framework/entity.h"
#include "framework/screenFader.h"
#include "framework/sound.h"
#include "framework/textOverlay.h"
#include "game/briefingStates.h"
#include "game/introAnim.h"
#include "game/missions.h"
#include "game_screens.h"

namespace zelmora {
namespace {

class MissionMapTest : public testing::ScreenTest {
protected:
    void SetUp() override {
        // The map opens on the mission this global names, so it must be 0 before "Missions" is
        // clicked.
        selectedMission = 0;
        ScreenTest::SetUp();
        click("Missions");
        // The click only asks for the map; the switch happens in this frame.
        nextFrame();
        ASSERT_NE(map(), nullptr);
    }
    void TearDown() override {
        // The global outlives the fixture, so a test that stopped on mission 2 would otherwise
        // hand that choice to whatever runs next in the process.
        selectedMission = 0;
        setSoundVolume(1, 0);
        ScreenTest::TearDown();
    }
    // Null whenever another state is current, which the tests use to see that the map has been
    // left; shownTitle() therefore needs the map to be showing.
    MissionMenuState* map() { return current<MissionMenuState>(); }
    // State updates of 1/64 s for that long.
    void updateFor(float seconds) {
        // 1/64 is exact in binary, so the sum doesn't drift: updateFor(0.5f) runs exactly 32
        // updates.
        for (float t = 0; t < seconds; t += 1.0f / 64) nextFrame();
    }
    std::string shownTitle() { return map()->titleText->text; }
};

TEST(MissionMap, CrossesSitAtTheirMissionsPlaces) {
    registerMissions();
    struct Case {
        const char* mission;
        float x, y;  // the cross's lower-left corner, from guiLeft and guiTop
    };
    const Case cases[] = {{"practise", 344, 119}, {"patrol", 384, 243}, {"defend", 402, 192}, {"escort", 222, 242}};
    for (const Case& c : cases) {
        const GuiPoint place = crossPlace(*findMission(c.mission));
        EXPECT_FLOAT_EQ(place.x, guiLeft + c.x) << c.mission;
        EXPECT_FLOAT_EQ(place.y, guiTop + c.y) << c.mission;
    }
}

TEST(MissionMap, PreviousAndNextStopAtTheEnds) {
    struct Case {
        size_t from;
        int direction;
        size_t to;
    };
    // Of four missions the indices run from 0 to 3: stepping back from 0 or on from 3 stays put
    // instead of wrapping round.
    const Case cases[] = {{0, -1, 0}, {0, +1, 1}, {2, -1, 1}, {2, +1, 3}, {3, +1, 3}, {3, -1, 2}};
    for (const Case& c : cases) EXPECT_EQ(stepMission(c.from, c.direction, 4), c.to) << c.from << " " << c.direction;
}

TEST(MissionMap, TheMapShimmersBetweenSixAndEightTenths) {
    struct Case {
        float wobble, progress, alpha;
    };
    // The expected values fit (0.7 + 0.1 * wobble) * progress: a wobble of 1 at half progress
    // gives 0.8 * 0.5 = 0.4, and at progress 0 the map is invisible whatever the wobble.
    const Case cases[] = {{0, 1, 0.7f}, {1, 1, 0.8f}, {-1, 1, 0.6f}, {1, 0.5f, 0.4f}, {0, 0, 0}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(mapAlpha(c.wobble, c.progress), c.alpha);
}

TEST_F(MissionMapTest, TheFirstVisitShowsTheTrainingMissionOverTheMap) {
    EXPECT_EQ(shownTitle(), "Weapons training");
    EXPECT_EQ(map()->dateText->text, "May 16th, 1951");
    // The cross hangs upwards from its place: (guiLeft + 344, 119) is its lower-left corner.
    EXPECT_FLOAT_EQ(map()->blob->x, guiLeft + 344);
    EXPECT_FLOAT_EQ(map()->blob->y, 119);
    EXPECT_FLOAT_EQ(map()->blob->width, 24);
    // The map, centred, five units beyond the top and bottom edges.
    EXPECT_FLOAT_EQ(map()->map->x, guiCentreX - 360);
    // y is the lower edge here too, so the map reaches from 405 - 410 = -5 down to 405.
    EXPECT_FLOAT_EQ(map()->map->y, 405);
    EXPECT_FLOAT_EQ(map()->map->width, 730);
    EXPECT_FLOAT_EQ(map()->map->height, 410);
    EXPECT_EQ(testing::menuTexts(*game.view->gui),
              (std::vector<std::string>{"Previous", "Start mission", "Next", "(go back)"}));
    // The title's stencil and the date above it, both centred.
    EXPECT_LT(map()->dateText->y, map()->titleText->y);
    EXPECT_FLOAT_EQ(map()->titleText->x + map()->titleText->width / 2, guiCentreX);
}

TEST_F(MissionMapTest, NextAndPreviousWalkTheMissionsInMapOrder) {
    struct Step {
        const char* item;
        const char* title;
    };
    // The first "Previous" and the last "Next" are pressed at an end of the list and must leave
    // the title as it was.
    const Step steps[] = {{"Previous", "Weapons training"}, {"Next", "Cloud patrol"},
                          {"Next", "Convoy scramble"},      {"Next", "THE CHIEFTAN'S VISIT"},
                          {"Next", "THE CHIEFTAN'S VISIT"}, {"Previous", "Convoy scramble"}};
    for (const Step& step : steps) {
        click(step.item);
        EXPECT_EQ(shownTitle(), step.title) << step.item;
    }
    // Each mission's title, cross and date, and only those, are in the tree: nothing of the
    // missions shown before is left there.
    EXPECT_EQ(map()->titleText.use_count(), 2);
    EXPECT_EQ(map()->blob->parent(), game.view->gui.get());
    size_t texts = 0;
    // The comparison adds 1 for a text overlay and 0 for any other child; the two expected are the
    // title and the date.
    for (const auto& child : game.view->gui->children) texts += dynamic_cast<TextOverlay*>(child.get()) != nullptr;
    EXPECT_EQ(texts, 2u);
}

TEST_F(MissionMapTest, ANewlyShownMissionFadesInOverASecond) {
    // The alphas follow a frame behind.
    updateFor(1.0f + 1.0f / 64);
    EXPECT_FLOAT_EQ(map()->titleText->colour.a, 1);
    click("Next");
    EXPECT_FLOAT_EQ(map()->titleText->colour.a, 0);
    updateFor(0.5f);
    // After 32 updates, with the alpha one frame behind, about 31/64 is reached; the tolerance of
    // 1/32 allows two frames either way.
    EXPECT_NEAR(map()->titleText->colour.a, 0.5f, 1.0f / 32);
    EXPECT_NEAR(map()->blob->colour.a, 0.5f, 1.0f / 32);
    EXPECT_FLOAT_EQ(map()->dateText->colour.a, 1);
    const float alpha = map()->map->colour.a;
    // The map's own fade has long ended, so only the shimmer moves its alpha; the 1e-6 absorbs
    // float rounding at the limits.
    EXPECT_GE(alpha, 0.6f - 1e-6f);
    EXPECT_LE(alpha, 0.8f + 1e-6f);
}

TEST_F(MissionMapTest, ALongFrameEndsTheFadeInAtOnce) {
    EXPECT_EQ(map()->phase, "going down");
    // Progress grows by 3 a second, so half a second would bring 1.5; it has to be held at 1.
    nextFrame(0.5f);
    EXPECT_FLOAT_EQ(map()->progress, 1);
    EXPECT_EQ(map()->phase, "showing menus");
}

TEST_F(MissionMapTest, EscapeWhileFadingInFadesOutFromThereToTheTitle) {
    nextFrame(0.125f);
    const float reached = map()->progress;
    EXPECT_NEAR(reached, 0.375f, 1e-6f);
    game.state->onEscape();
    EXPECT_EQ(map()->phase, "going up");
    EXPECT_FALSE(map()->menu->visible);
    EXPECT_FALSE(map()->dateText->visible);
    nextFrame(1.0f / 16);
    // The fade out runs at the same rate from where the fade in stopped: 0.375 - 3/16 = 0.1875,
    // which the next quarter second more than uses up.
    EXPECT_NEAR(map()->progress, reached - 3.0f / 16, 1e-6f);
    updateFor(0.25f);
    ASSERT_EQ(map(), nullptr);
    EXPECT_NE(current<MainMenuState>(), nullptr);
}

TEST_F(MissionMapTest, TheSelectionIsKeptBetweenVisits) {
    click("Next");
    click("Next");
    click("(go back)");
    // Longer than the third of a second a full fade out takes.
    updateFor(0.5f);
    ASSERT_NE(current<MainMenuState>(), nullptr);
    click("Missions");
    nextFrame();
    ASSERT_NE(map(), nullptr);
    EXPECT_EQ(shownTitle(), "Convoy scramble");
}

// While the map fades out its menus are hidden: a click where "Start mission" was starts nothing.
TEST_F(MissionMapTest, HiddenButtonsOfALeavingMapTakeNoClicks) {
    Button* start = button("Start mission");
    ASSERT_NE(start, nullptr);
    // The same click on a shown map starts the launch (below).
    game.state->onEscape();
    clickWithMouse(*start);
    // The map may already have gone, so the null test must come first.
    EXPECT_TRUE(map() == nullptr || map()->chosenName.empty());
    EXPECT_FALSE(game.view->fader->onDone);
}

TEST_F(MissionMapTest, StartMissionLeadsThroughBlackToTheBriefingOnAnEmptyLevel) {
    click("Next");
    clickWithMouse(*button("Start mission"));
    ASSERT_NE(map(), nullptr);
    EXPECT_EQ(map()->chosenName, "patrol");
    // Escape and "(go back)" during the launch do not turn it back.
    game.state->onEscape();
    click("(go back)");
    EXPECT_EQ(map()->phase, "going down");
    // The id is kept, not a pointer, because the aircraft is destroyed with the level and can then
    // only be looked up.
    const int32_t lead = game.intro->leadId;
    fadeFor(0.5f);
    EXPECT_NE(game.intro, nullptr);
    fadeFor(0.5f);
    // Black: the fly-by is gone with the level, and the mission is started.
    EXPECT_EQ(game.intro, nullptr);
    EXPECT_EQ(Entity::get(lead), nullptr);
    EXPECT_TRUE(liveAircraft().empty());
    ASSERT_NE(game.mission, nullptr);
    EXPECT_EQ(game.mission->name, "patrol");
    EXPECT_EQ(game.mission->score, 0);
    EXPECT_EQ(game.mission->status, "");
    EXPECT_FLOAT_EQ(game.view->fader->targetColour.a, 0);
    EXPECT_FLOAT_EQ(game.view->fader->duration, 0.5f);
    // The switch comes with the next frame.
    EXPECT_NE(map(), nullptr);
    nextFrame();
    auto* briefing = current<BriefingState>();
    ASSERT_NE(briefing, nullptr);
    EXPECT_FLOAT_EQ(briefing->textX, 40);
    EXPECT_FLOAT_EQ(briefing->textY, 89);
    EXPECT_EQ(briefing->elements.size(), 10u);
    EXPECT_TRUE(liveAircraft().empty());
}

TEST_F(MissionMapTest, ALaunchQueuedOnTheFadeNeverRunsOnAScreenThatIsGone) {
    click("Start mission");
    // Replacing the state destroys the map while its launch still waits on the fader.
    game.state = std::make_unique<MainMenuState>();
    {
        testing::CaptureStdout quiet;
        game.state->init(game);
    }
    // Outlasts the one-second launch fade, so a callback still queued would have had its chance to
    // start the mission.
    fadeFor(1.5f);
    EXPECT_EQ(game.mission, nullptr);
    EXPECT_NE(current<MainMenuState>(), nullptr);
}

TEST_F(MissionMapTest, TheLeaderStopsFiringBehindTheMap) {
    // The fixture has already opened the map, so the title is put back to have a firing leader
    // before "Missions" is clicked again.
    game.state = std::make_unique<MainMenuState>();
    {
        testing::CaptureStdout quiet;
        game.state->init(game);
    }
    Aircraft* lead = game.intro->lead();
    ASSERT_NE(lead, nullptr);
    lead->cannon->startFiring();
    click("Missions");
    EXPECT_FALSE(lead->cannon->firing);
}

}  // namespace
}  // namespace zelmora
