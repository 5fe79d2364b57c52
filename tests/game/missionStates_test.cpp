#include "game/missionStates.h"

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cmath>

#include "flight/aircraft.h"
#include "framework/messenger.h"
#include "framework/parser.h"
#include "framework/screenFader.h"
#include "framework/textOverlay.h"
#include "game/briefingStates.h"
#include "game/missions.h"
#include "game_screens.h"

namespace zelmora {
namespace {

constexpr float frame = 1.0f / 64;

// A mission flown in the game without a window, from its briefing's "Start mission" on.
class MissionFlightTest : public testing::ScreenTest {
protected:
    MissionState& fly(const std::string& name) {
        {
            testing::CaptureStdout quiet;
            game.startMission(name);
        }
        nextFrame();
        return launch();
    }
    // "Start mission" on the briefing, its fade, and the flight's set-up.
    MissionState& launch() {
        EXPECT_NE(current<BriefingState>(), nullptr);
        click("Start mission");
        fadeFor(0.5f);
        nextFrame();
        MissionState* flight = current<MissionState>();
        EXPECT_NE(flight, nullptr);
        return *flight;
    }
    // A line typed at the console.
    void type(const std::string& line) {
        testing::CaptureStdout quiet;
        CommandArgs args;
        CommandEntry entry = parseCommand(line, game.commands, args);
        game.runCommand(entry.handler, std::move(args));
    }
    // Frames of the game as its main loop runs them, without drawing: the screens get the time
    // the frame before simulated, none while paused.
    void play(float seconds) {
        testing::CaptureStdout quiet;
        for (float t = 0; t < seconds; t += frame) {
            game.updateState(simulated);
            game.realTimeUpdate(frame);
            simulated = game.simulate(game.paused ? 0 : frame);
            game.removeDead();
        }
    }
    float simulated = 0;
    // The way the real-binary tests destroy an aircraft so that it is announced: sent below the
    // acid's crushing depth, where the damage rules destroy it.
    void sink(const Aircraft& aircraft) {
        type("select " + std::to_string(aircraft.id));
        const vector p = aircraft.position();
        type("position (" + std::to_string(p.x) + " -4000 " + std::to_string(p.z) + ")");
    }
    void press(int32_t key) {
        for (const KeyCommand& binding : game.keyCommands())
            if (binding.key == key && binding.onPress) binding.onPress();
    }
    static std::vector<Aircraft*> ofFaction(int32_t faction) {
        std::vector<Aircraft*> found;
        for (Aircraft* a : liveAircraft())
            if (a->faction == faction) found.push_back(a);
        return found;
    }
    static std::vector<std::string> queued(const ChalkState& board) {
        std::vector<std::string> texts;
        for (const auto& element : board.elements) texts.push_back(element->text);
        return texts;
    }
    // Escape as the player presses it, the leaving fade, and the switch.
    DebriefingState* leave() {
        game.state->onEscape();
        fadeFor(0.5f);
        nextFrame();
        return current<DebriefingState>();
    }
};

TEST_F(MissionFlightTest, ThePatrolIsWonWhenTheSukhoisGoDown) {
    MissionState& flight = fly("patrol");
    EXPECT_EQ(flight.script, "patrol");
    const std::vector<Aircraft*> sukhois = ofFaction(2);
    ASSERT_EQ(sukhois.size(), 3u);
    for (Aircraft* sukhoi : sukhois) sink(*sukhoi);
    play(0.5f);
    ASSERT_TRUE(flight.finished);
    EXPECT_EQ(game.mission->status, "success");
    EXPECT_GT(game.mission->score, 35);
    EXPECT_EQ(flight.resultText->text, missionCompleted);
    EXPECT_FLOAT_EQ(flight.resultText->x + flight.resultText->width / 2, guiCentreX);
    EXPECT_EQ(flight.helpPrompt->text, "Press Esc to finish mission");
    EXPECT_EQ(flight.pauseText->text, "Paused - press Esc to finish mission");
    // The flight goes on; once finished, one Escape leaves, without a pause first.
    play(1.0f);
    EXPECT_EQ(current<MissionState>(), &flight);
    game.state->onEscape();
    EXPECT_FALSE(game.paused);
    fadeFor(0.5f);
    EXPECT_TRUE(game.paused);
    nextFrame();
    DebriefingState* debriefing = current<DebriefingState>();
    ASSERT_NE(debriefing, nullptr);
    EXPECT_EQ(queued(*debriefing), (std::vector<std::string>{"Good show!\n\n", "Enemy losses: \n", "  3 x Sukhoi\n",
                                                              "\nOur losses: \n", "  none \n"}));
    EXPECT_FALSE(game.paused);
    EXPECT_TRUE(liveAircraft().empty());
}

TEST_F(MissionFlightTest, TheConvoyIsLostWithAnyOfItsShips) {
    MissionState& flight = fly("defend");
    Aircraft* perelandra = nullptr;
    for (Aircraft* a : liveAircraft())
        if (a->name == "Perelandra") perelandra = a;
    ASSERT_NE(perelandra, nullptr);
    ASSERT_TRUE(perelandra->missionCritical);
    sink(*perelandra);
    play(0.5f);
    ASSERT_TRUE(flight.finished);
    EXPECT_EQ(game.mission->status, "failure");
    EXPECT_EQ(flight.resultText->text, missionFailed);
    DebriefingState* debriefing = leave();
    ASSERT_NE(debriefing, nullptr);
    EXPECT_EQ(queued(*debriefing), (std::vector<std::string>{"Bad luck, old man.\n\n", "Enemy losses: \n", "  none \n",
                                                              "\nOur losses: \n", "  1 x Airship\n"}));
}

// Every mission is won when its enemies are all destroyed, and those with a ship to protect
// are lost with it; the training has no such ship, and wants a rocket hit besides.
TEST_F(MissionFlightTest, EachMissionIsWonByItsRuleAndLostWithItsShip) {
    struct Case {
        const char* mission;
        bool sinkTheProtected;  // else every enemy
        const char* result;
    };
    const Case cases[] = {{"practise", false, missionCompleted}, {"patrol", false, missionCompleted},
                          {"defend", false, missionCompleted},   {"defend", true, missionFailed},
                          {"escort", false, missionCompleted},   {"escort", true, missionFailed}};
    for (const Case& c : cases) {
        MissionState& flight = fly(c.mission);
        size_t sunk = 0;
        for (Aircraft* a : std::vector<Aircraft*>(liveAircraft()))
            if (c.sinkTheProtected ? a->missionCritical : a->faction == 2) {
                sink(*a);
                ++sunk;
                if (c.sinkTheProtected) break;
            }
        EXPECT_GT(sunk, 0u) << c.mission;
        // The training's hulk takes a rocket, as the player's rocket would announce it.
        if (std::string(c.mission) == "practise") announce(1, "rocket_hit");
        play(0.5f);
        ASSERT_NE(flight.resultText, nullptr) << c.mission;
        EXPECT_EQ(flight.resultText->text, c.result) << c.mission << " " << c.sinkTheProtected;
        ASSERT_NE(leave(), nullptr);
        click("Main menu");
        nextFrame();
    }
}

// Announcements posted as the flight's aircraft post them, scored by the mission's own rules.
TEST_F(MissionFlightTest, TheInboxScoresLossesAndFailsOnACriticalOne) {
    MissionState& flight = fly("patrol");
    // Whatever the script's commands announced was not the flight's to score.
    EXPECT_EQ(game.mission->score, 0);
    struct Post {
        const char* word;
        float value;
        float score;  // after the frame
        const char* result;
    };
    const Post posts[] = {
        {"damaged", 40, 0, ""},       {"bullet_hit", 40, 0, ""},   {"rocket_hit", 40, 0, ""},
        {"destroyed", 12, 12, ""},    {"going_down", 12, 24, ""},  {"radio", 50, 24, ""},
        {"destroyed", 12, 36, missionCompleted},
        // After the result a critical loss is still recorded, but the screen keeps its result.
        {"mission_critical_destroyed", 0, 36, missionCompleted},
        {"destroyed", 4, 40, missionCompleted},
    };
    for (const Post& post : posts) {
        announce(1, post.word, 0, post.value);
        play(frame);
        EXPECT_FLOAT_EQ(game.mission->score, post.score) << post.word;
        EXPECT_EQ(flight.resultText ? flight.resultText->text : "", post.result) << post.word;
    }
    EXPECT_EQ(game.mission->status, "failure");
}

TEST_F(MissionFlightTest, ARuleMetInTheFrameOfACriticalLossWins) {
    MissionState& flight = fly("escort");
    announce(1, "mission_critical_destroyed");
    announce(1, "destroyed", 0, 60);
    play(frame);
    EXPECT_EQ(flight.resultText->text, missionCompleted);
    EXPECT_EQ(game.mission->status, "success");
}

TEST_F(MissionFlightTest, TheResultFadesOverFiveSecondsOfFlightTime) {
    MissionState& flight = fly("patrol");
    announce(1, "mission_critical_destroyed");
    play(frame);
    ASSERT_NE(flight.resultText, nullptr);
    const float shown = flight.resultText->colour.a;
    // Shown opaque; it fades with the frame's time from the frame that showed it.
    EXPECT_GE(shown, 1 - 0.2f * frame);
    play(2.5f);
    EXPECT_NEAR(flight.resultText->colour.a, shown - 0.5f, 0.01f);
    // Not while paused.
    game.pause();
    play(1.0f);
    EXPECT_NEAR(flight.resultText->colour.a, shown - 0.5f, 0.01f);
    game.unpause();
    play(3.0f);
    EXPECT_FLOAT_EQ(flight.resultText->colour.a, 0);
}

TEST_F(MissionFlightTest, LeftBeforeAResultEscapePausesFirstAndTheBoardBeginsWithTheLosses) {
    fly("patrol");
    game.state->onEscape();
    EXPECT_TRUE(game.paused);
    fadeFor(1.0f);
    EXPECT_NE(current<MissionState>(), nullptr);
    DebriefingState* debriefing = leave();
    ASSERT_NE(debriefing, nullptr);
    EXPECT_EQ(queued(*debriefing).front(), "Enemy losses: \n");
    EXPECT_EQ(game.mission->status, "");
}

TEST_F(MissionFlightTest, TheTrainingPagesTurnWithF2AndF3) {
    MissionState& flight = fly("practise");
    ASSERT_EQ(flight.pages.size(), 21u);
    struct Step {
        int32_t key;
        size_t page;
    };
    const Step steps[] = {{SDLK_F3, 0}, {SDLK_F2, 1}, {SDLK_F2, 2}, {SDLK_F3, 1}, {SDLK_F3, 0}, {SDLK_F3, 0}};
    EXPECT_EQ(flight.instructions->text, flight.pages[0]);
    for (const Step& step : steps) {
        press(step.key);
        EXPECT_EQ(flight.page, step.page);
        EXPECT_EQ(flight.instructions->text, flight.pages[step.page]);
    }
    while (flight.page < 19) press(SDLK_F2);
    EXPECT_NE(flight.instructions->text.find("There are no more instructions."), std::string::npos);
    // Past the closing page the box is empty, and it stays there.
    press(SDLK_F2);
    press(SDLK_F2);
    EXPECT_EQ(flight.page, 20u);
    EXPECT_EQ(flight.instructions->text, "");
    EXPECT_FLOAT_EQ(flight.instructions->width, centreColumnWidth - 100);
    EXPECT_FLOAT_EQ(flight.instructions->x, guiLeft + 10);
}

TEST_F(MissionFlightTest, WithoutPagesF2AndF3ChangeNothing) {
    MissionState& flight = fly("defend");
    press(SDLK_F2);
    press(SDLK_F3);
    press(SDLK_F2);
    EXPECT_EQ(flight.page, 0u);
    EXPECT_EQ(flight.instructions->text, "");
}

TEST_F(MissionFlightTest, TheInstructionsMakeWayForTheHelpPages) {
    MissionState& flight = fly("practise");
    play(frame);
    EXPECT_TRUE(flight.instructions->visible);
    press(SDLK_F1);
    play(frame);
    EXPECT_FALSE(flight.instructions->visible);
    press(SDLK_F1);
    press(SDLK_F1);
    play(frame);
    EXPECT_TRUE(flight.instructions->visible);
}

TEST_F(MissionFlightTest, FlyingAgainStartsFromAFreshBriefingAndAnOpenMission) {
    fly("patrol");
    announce(1, "destroyed", 0, 40);
    play(frame);
    EXPECT_EQ(game.mission->status, "success");
    ASSERT_NE(leave(), nullptr);
    click("Fly mission again");
    fadeFor(0.5f);
    nextFrame();
    ASSERT_NE(current<BriefingState>(), nullptr);
    MissionState& again = launch();
    EXPECT_FALSE(again.finished);
    EXPECT_EQ(game.mission->score, 0);
    EXPECT_EQ(game.mission->status, "");
    EXPECT_EQ(ofFaction(2).size(), 3u);
}

}  // namespace
}  // namespace zelmora
