/*
 * Checks the chalk-board screens on either side of a flight. The first tests need no running game:
 * they compare the lines made from a result and a list of losses, and the board elements made from
 * a mission's briefing. The rest drive real screens through clicks and timed frames, with a
 * debriefing set up by the fixture from a chosen status and losses. A choice that restarts or
 * launches a mission does its work when a fade ends, then leaves the new screen in the state's
 * next for a later frame, so the order of click, fade and frame matters throughout.
 */
#include "game/briefingStates.h"

#include <gtest/gtest.h>

#include "flight/aircraft.h"
#include "framework/game.h"
#include "framework/screenFader.h"
#include "framework/textOverlay.h"
#include "game/introAnim.h"
#include "game/menuStates.h"
#include "game/missions.h"
#include "game_screens.h"
#include "presentation/viewGlobals.h"

namespace zelmora {
namespace {

using Lines = std::vector<ChalkLine>;

TEST(DebriefingText, TheResultLine) {
    EXPECT_EQ(statusLines("success"), (Lines{{"Good show!\n\n", 1.0f}}));
    EXPECT_EQ(statusLines("failure"), (Lines{{"Bad luck, old man.\n\n", 1.0f}}));
    // Left before a result: the board begins with the losses.
    EXPECT_EQ(statusLines(""), Lines{});
}

// The number in each record is its side: 2 is counted under the enemy's heading, 1 under ours, and
// 0 or 3 under neither. A heading appears even when its side lost nothing, followed by the line
// for none.
TEST(DebriefingText, LossesCountedByTypeForEachSide) {
    struct Case {
        const char* what;
        std::vector<AircraftRecord> records;
        Lines lines;
    };
    const ChalkLine enemy{"Enemy losses: \n", 0.5f}, ours{"\nOur losses: \n", 0.5f}, none{"  none \n", 0.5f};
    const Case cases[] = {
        {"nothing lost", {}, {enemy, none, ours, none}},
        {"two of one type",
         {{"Sukhoi", 2}, {"Sukhoi", 2}},
         {enemy, {"  2 x Sukhoi\n", 0.5f}, ours, none}},
        {"three and one, in the order of the names whatever the order of the losses",
         {{"Sukhoi", 2}, {"Bomber", 2}, {"Sukhoi", 2}, {"Sukhoi", 2}},
         {enemy, {"  1 x Bomber\n", 0.5f}, {"  3 x Sukhoi\n", 0.5f}, ours, none}},
        {"both sides",
         {{"Meteor", 1}, {"Sukhoi", 2}, {"Airship", 1}},
         {enemy, {"  1 x Sukhoi\n", 0.5f}, ours, {"  1 x Airship\n", 0.5f}, {"  1 x Meteor\n", 0.5f}}},
        {"other factions never appear",
         {{"Hulk", 0}, {"Yak", 3}, {"Meteor", 1}},
         {enemy, none, ours, {"  1 x Meteor\n", 0.5f}}},
    };
    for (const Case& c : cases) EXPECT_EQ(lossesText(c.records), c.lines) << c.what;
}

TEST(Briefings, EachMissionsElementsBecomeBoardElements) {
    // The lookup below is dereferenced unchecked, so the missions have to be registered first.
    registerMissions();
    struct Case {
        const char* mission;
        size_t count;
    };
    for (const Case& c : {Case{"practise", 10}, Case{"patrol", 10}, Case{"defend", 17}, Case{"escort", 8}}) {
        const Mission& mission = *findMission(c.mission);
        const BriefingContents contents = mission.createBriefing();
        std::unique_ptr<BriefingState> board;
        {
            testing::CaptureStdout quiet;
            loadViewFonts();
            board = briefingFor(mission);
        }
        // Stops the test on a wrong count, since the loop below indexes the board's elements up to
        // that count.
        ASSERT_EQ(board->elements.size(), c.count) << c.mission;
        EXPECT_FLOAT_EQ(board->textX, contents.textX);
        EXPECT_FLOAT_EQ(board->textY, contents.textY);
        EXPECT_FLOAT_EQ(board->textWidth, contents.textWidth);
        EXPECT_FLOAT_EQ(board->textHeight, contents.textHeight);
        for (size_t i = 0; i < c.count; ++i) {
            const ChalkElement& from = contents.elements[i];
            const BriefingElement& to = *board->elements[i];
            EXPECT_FLOAT_EQ(to.duration, from.seconds) << c.mission << " " << i;
            switch (from.kind) {
                // Main text is carried by the element itself and has no overlay, so the colour
                // check further down passes it by.
                case ChalkElement::Kind::mainText:
                    EXPECT_EQ(to.text, from.content);
                    EXPECT_EQ(to.overlay, nullptr);
                    break;
                case ChalkElement::Kind::label:
                    ASSERT_NE(dynamic_cast<const TextElement*>(&to), nullptr) << c.mission << " " << i;
                    // The cast to a reference throws std::bad_cast if the label's overlay is of
                    // another kind, which fails the test.
                    EXPECT_EQ(dynamic_cast<TextOverlay&>(*to.overlay).text, from.content);
                    break;
                case ChalkElement::Kind::picture:
                    ASSERT_NE(dynamic_cast<const SpriteElement*>(&to), nullptr) << c.mission << " " << i;
                    EXPECT_TRUE(to.overlay->background.has_value()) << from.content;
                    break;
                case ChalkElement::Kind::pause:
                    EXPECT_NE(dynamic_cast<const PauseElement*>(&to), nullptr) << c.mission << " " << i;
                    break;
            }
            if (to.overlay) {
                // Any colour other than red or yellow is expected to come out as white.
                const Colour expected = from.colour == ChalkColour::red      ? redChalk
                                        : from.colour == ChalkColour::yellow ? yellowChalk
                                                                             : whiteChalk;
                EXPECT_EQ(to.overlay->colour, expected) << c.mission << " " << i;
            }
        }
    }
}

class BoardScreens : public testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The registered mission itself, not owned here. The game is given the same pointer, so a
        // reset made by a screen shows through this one.
        mission = findMission("patrol");
        ASSERT_NE(mission, nullptr);
    }
    // The debriefing of a flight that ended with this status and these losses.
    DebriefingState& debrief(const std::string& status, const std::vector<AircraftRecord>& losses) {
        {
            testing::CaptureStdout quiet;
            game.clearLevel();
        }
        // Cleared so that an intro found later can only have been made by the return to the title.
        game.intro.reset();
        game.mission = mission;
        // Status and losses are set once the level is cleared and before init, which writes the
        // board from them and leaves the list of losses empty.
        mission->status = status;
        destroyedAircraft() = losses;
        // Paused on purpose: a test can then see that the debriefing sets the game running again.
        game.pause();
        auto owned = std::make_unique<DebriefingState>();
        // Taken before the move, which hands over ownership but leaves the object in place. The
        // reference holds until game.state is replaced.
        DebriefingState& board = *owned;
        game.state = std::move(owned);
        testing::CaptureStdout quiet;
        game.state->init(game);
        return board;
    }
    static std::vector<std::string> queued(const ChalkState& board) {
        std::vector<std::string> texts;
        for (const auto& element : board.elements) texts.push_back(element->text);
        return texts;
    }
    Mission* mission = nullptr;
};

TEST_F(BoardScreens, TheDebriefingWritesTheFlightsResultAndLossesThenClearsTheLevel) {
    // Of the three Sukhois only the two of side 2 are counted; the one of side 0 is left out.
    DebriefingState& board =
        debrief("success", {{"Sukhoi", 2}, {"Meteor", 1}, {"Sukhoi", 2}, {"Sukhoi", 0}});
    EXPECT_EQ(queued(board), (std::vector<std::string>{"Good show!\n\n", "Enemy losses: \n", "  2 x Sukhoi\n",
                                                       "\nOur losses: \n", "  1 x Meteor\n"}));
    // The next flight starts with no records, and the game runs again.
    EXPECT_TRUE(destroyedAircraft().empty());
    EXPECT_FALSE(game.paused);
    EXPECT_TRUE(clicksEnabled);
    EXPECT_EQ(board.backButton->text, "Main menu");
    EXPECT_EQ(board.flyAgainButton->text, "Fly mission again");
    EXPECT_FLOAT_EQ(board.flyAgainButton->x, guiFullRight - 200);
    EXPECT_FLOAT_EQ(game.view->fader->targetColour.a, 0);
    EXPECT_FLOAT_EQ(game.view->fader->duration, 1.0f);
    // Written as the chalk times them: 0.5 s, then the line of 1 s and four of 0.5 s.
    nextFrame(0.5f);
    // With the first 0.5 s these steps come to 3 s: the opening wait, then the 2.5 s of the first
    // four lines. The fifth line's own 0.5 s has not run, yet its text must already be on the
    // board.
    for (float wait : {1.0f, 0.5f, 0.5f, 0.5f}) nextFrame(wait);
    EXPECT_EQ(board.mainText->text, "Good show!\n\nEnemy losses: \n  2 x Sukhoi\n\nOur losses: \n  1 x Meteor\n");
}

TEST_F(BoardScreens, AFlightLeftBeforeItsResultBeginsWithTheEnemysLosses) {
    DebriefingState& board = debrief("", {});
    EXPECT_EQ(queued(board),
              (std::vector<std::string>{"Enemy losses: \n", "  none \n", "\nOur losses: \n", "  none \n"}));
}

TEST_F(BoardScreens, MainMenuAndEscapeLeaveTheDebriefingForTheTitle) {
    for (bool byEscape : {false, true}) {
        // Each round needs a new debriefing, because leaving the last one replaced the state.
        debrief("failure", {});
        if (byEscape) game.state->onEscape(); else click("Main menu");
        // The choice takes effect in the frame after it, not at once.
        nextFrame();
        EXPECT_NE(current<MainMenuState>(), nullptr) << byEscape;
        EXPECT_NE(game.intro, nullptr);
    }
}

TEST_F(BoardScreens, FlyMissionAgainStartsTheSameMissionAfreshAtItsBriefing) {
    debrief("success", {{"Sukhoi", 2}});
    // A score other than zero, so that the reset is visible.
    mission->score = 48;
    click("Fly mission again");
    EXPECT_FALSE(clicksEnabled);
    // Nothing turns it back during the fade.
    game.state->onEscape();
    click("Main menu");
    EXPECT_EQ(game.state->next, nullptr);
    // The end of the fade resets the mission and starts fading the picture back in; the briefing
    // takes over only in the frame after.
    fadeFor(0.5f);
    EXPECT_EQ(mission->status, "");
    EXPECT_EQ(mission->score, 0);
    EXPECT_FLOAT_EQ(game.view->fader->targetColour.a, 0);
    EXPECT_FLOAT_EQ(game.view->fader->duration, 0.5f);
    nextFrame();
    auto* briefing = current<BriefingState>();
    ASSERT_NE(briefing, nullptr);
    EXPECT_EQ(briefing->elements.size(), 10u);
    EXPECT_TRUE(clicksEnabled);
}

TEST_F(BoardScreens, ARestartQueuedOnTheFadeNeverRunsOnAScreenThatIsGone) {
    debrief("success", {});
    click("Fly mission again");
    game.state = std::make_unique<State>();
    game.state->init(game);
    // Serves as a marker: a restart would set the score to 0, as the test above shows. The 1 s
    // below outlasts the 0.5 s fade, so a restart still queued would have had its chance.
    mission->score = 7;
    fadeFor(1.0f);
    EXPECT_EQ(mission->score, 7);
    EXPECT_EQ(game.state->next, nullptr);
}

TEST_F(BoardScreens, StartMissionFadesToBlackWithTheMusicThenClearsTheLevel) {
    {
        testing::CaptureStdout quiet;
        game.startMission("patrol");
    }
    nextFrame();
    ASSERT_NE(current<BriefingState>(), nullptr);
    EXPECT_FALSE(liveAircraft().empty());  // the fly-by was not the map's to drop here
    click("Start mission");
    EXPECT_FLOAT_EQ(game.view->fader->targetColour.a, 1);
    EXPECT_FLOAT_EQ(game.view->fader->duration, 0.5f);
    // "Back" and Escape do not turn the launch back.
    click("Back");
    game.state->onEscape();
    EXPECT_EQ(game.state->next, nullptr);
    // As the screen turns black the level is emptied and a 1 s fade back in begins. The flight's
    // state is then waiting in next, not yet entered.
    fadeFor(0.5f);
    EXPECT_TRUE(liveAircraft().empty());
    EXPECT_FLOAT_EQ(game.view->fader->targetColour.a, 0);
    EXPECT_FLOAT_EQ(game.view->fader->duration, 1.0f);
    EXPECT_NE(game.state->next, nullptr);
}

TEST_F(BoardScreens, ALaunchQueuedOnTheFadeNeverRunsOnAScreenThatIsGone) {
    {
        testing::CaptureStdout quiet;
        game.startMission("patrol");
    }
    nextFrame();
    click("Start mission");
    game.state = std::make_unique<State>();
    game.state->init(game);
    fadeFor(1.0f);
    // Aircraft still alive show that the launch did not run, since it would have cleared the
    // level.
    EXPECT_FALSE(liveAircraft().empty());
    EXPECT_EQ(game.state->next, nullptr);
}

}  // namespace
}  // namespace zelmora
