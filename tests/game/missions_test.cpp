#include "game/missions.h"

#include <gtest/gtest.h>

#include "support/testing.h"

namespace zelmora {
namespace {

class MissionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerMissions();
        for (auto& mission : missionList) mission->reset();
        testing::CaptureStdout quiet;
        resetMessengers();
    }
};

TEST_F(MissionsTest, RegisteredInMapOrderWithTheirContents) {
    struct Row {
        const char* name;
        const char* title;
        const char* date;
        int x, y;
        const char* script;
        size_t elements;
    };
    const Row rows[] = {
        {"practise", "Weapons training", "May 16th, 1951", 394, 119, "targetpractise", 10},
        {"patrol", "Cloud patrol", "June 3rd, 1951", 434, 243, "patrol", 10},
        {"defend", "Convoy scramble", "August 27th, 1951", 452, 192, "convoy_defense", 17},
        {"escort", "THE CHIEFTAN'S VISIT", "November 10th, 1951", 272, 242, "escort", 8},
    };
    ASSERT_EQ(missionList.size(), 4u);
    registerMissions();
    ASSERT_EQ(missionList.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const Mission& m = *missionList[i];
        EXPECT_EQ(m.name, rows[i].name);
        EXPECT_EQ(m.title, rows[i].title);
        EXPECT_EQ(m.date, rows[i].date);
        EXPECT_EQ(m.mapX, rows[i].x);
        EXPECT_EQ(m.mapY, rows[i].y);
        EXPECT_EQ(m.script, rows[i].script);
        EXPECT_EQ(m.createBriefing().elements.size(), rows[i].elements) << m.name;
        EXPECT_EQ(findMission(rows[i].name), &m);
    }
    EXPECT_EQ(findMission("test"), nullptr);
}

TEST_F(MissionsTest, BriefingElementsKeepKindsColoursAndTexts) {
    BriefingContents convoy = findMission("defend")->createBriefing();
    EXPECT_EQ(convoy.textX, 36);
    EXPECT_EQ(convoy.textHeight, 113);
    const ChalkElement& pause = convoy.elements[8];
    EXPECT_EQ(pause.kind, ChalkElement::Kind::pause);
    EXPECT_FLOAT_EQ(pause.seconds, 1.0f);
    EXPECT_EQ(convoy.elements[10].colour, ChalkColour::red);
    EXPECT_EQ(convoy.elements[10].content, "chalk_up_right_arrow.png");
    EXPECT_EQ(convoy.elements[12].content, "Do what you can.");

    BriefingContents patrol = findMission("patrol")->createBriefing();
    EXPECT_EQ(patrol.elements[6].content,
              "Control has picked up something coming, fast, over the border.\n \n ");
    BriefingContents practise = findMission("practise")->createBriefing();
    EXPECT_EQ(practise.elements[3].colour, ChalkColour::yellow);
    EXPECT_EQ(practise.elements[2].kind, ChalkElement::Kind::label);
    EXPECT_EQ(practise.elements[2].x, 376);
    EXPECT_EQ(practise.elements[1].colour, ChalkColour::white);
}

TEST_F(MissionsTest, OnlyTheTrainingFlightHasPagesAndTheLastIsEmpty) {
    MissionFlight training = findMission("practise")->createMissionState();
    EXPECT_EQ(training.script, "targetpractise");
    ASSERT_EQ(training.instructionPages.size(), 21u);
    EXPECT_EQ(training.instructionPages.back(), "");
    EXPECT_EQ(training.instructionPages[11].substr(0, 10), "You guns w");
    EXPECT_TRUE(findMission("escort")->createMissionState().instructionPages.empty());
}

TEST_F(MissionsTest, ThresholdsAreStrict) {
    struct Case {
        const char* mission;
        float score;
        bool succeeds;
    };
    const Case cases[] = {
        {"patrol", 35, false},  {"patrol", 35.5f, true},  {"patrol", 10, false},
        {"defend", 75, false},  {"defend", 75.5f, true},  {"defend", 120, true},
        {"escort", 55, false},  {"escort", 55.5f, true},  {"escort", 0, false},
    };
    for (const Case& c : cases) {
        Mission& m = *findMission(c.mission);
        m.reset();
        m.score = c.score;
        m.evaluate(nullptr);
        EXPECT_EQ(m.status, c.succeeds ? "success" : "") << c.mission << " " << c.score;
    }
}

TEST_F(MissionsTest, EvaluateNeverFailsButSuccessOverridesSameFrameFailure) {
    Mission& patrol = *findMission("patrol");
    patrol.handleAnnouncement({1, 0, "destroyed", 40});
    patrol.handleAnnouncement({2, 0, "mission_critical_destroyed", 0});
    EXPECT_EQ(patrol.status, "failure");
    patrol.evaluate(nullptr);
    EXPECT_EQ(patrol.status, "success");

    Mission& escort = *findMission("escort");
    escort.handleAnnouncement({2, 0, "mission_critical_destroyed", 0});
    escort.evaluate(nullptr);
    EXPECT_EQ(escort.status, "failure");
}

TEST_F(MissionsTest, ScoredFromPostedAnnouncements) {
    Mission& patrol = *findMission("patrol");
    std::shared_ptr<Messenger> inbox = newMessenger();
    announce(5, "destroyed", 0, 20);
    announce(6, "damaged");
    announce(7, "going_down", 0, 16);
    for (const Announcement& a : inbox->drain()) patrol.handleAnnouncement(a);
    EXPECT_FLOAT_EQ(patrol.score, 36);
    patrol.evaluate(nullptr);
    EXPECT_EQ(patrol.status, "success");
    patrol.reset();
    EXPECT_EQ(patrol.status, "");
    EXPECT_EQ(patrol.score, 0);
}

TEST_F(MissionsTest, TrainingNeedsScoreAboveFiveAndARocketHitOnAnything) {
    auto& training = static_cast<PractiseMission&>(*findMission("practise"));
    announce(3, "rocket_hit");  // before the flight's inbox exists: not counted
    training.createMissionState();
    training.score = 6;
    training.evaluate(nullptr);
    EXPECT_EQ(training.status, "");
    EXPECT_FALSE(training.rocketHit);

    training.score = 5;
    announce(9, "rocket_hit");
    training.evaluate(nullptr);
    EXPECT_TRUE(training.rocketHit);
    EXPECT_EQ(training.status, "");
    EXPECT_TRUE(training.messenger->inbox.empty());

    training.score = 5.5f;
    training.evaluate(nullptr);
    EXPECT_EQ(training.status, "success");
}

TEST_F(MissionsTest, FlyingTrainingAgainForgetsTheEarlierRocketHit) {
    auto& training = static_cast<PractiseMission&>(*findMission("practise"));
    training.createMissionState();
    announce(9, "rocket_hit");
    training.score = 6;
    training.evaluate(nullptr);
    ASSERT_EQ(training.status, "success");

    training.reset();
    EXPECT_FALSE(training.rocketHit);
    {
        testing::CaptureStdout quiet;
        resetMessengers();  // the level clear before the next flight
    }
    training.createMissionState();
    training.score = 6;
    training.evaluate(nullptr);
    EXPECT_EQ(training.status, "");
}

TEST_F(MissionsTest, TrainingInboxSurvivesLevelClearAndStopsGrowingAfterTheResult) {
    auto& training = static_cast<PractiseMission&>(*findMission("practise"));
    training.createMissionState();
    {
        testing::CaptureStdout quiet;
        resetMessengers();
    }
    announce(1, "rocket_hit");
    training.evaluate(nullptr);  // held inbox stays valid but hears nothing after the clear
    EXPECT_FALSE(training.rocketHit);

    training.createMissionState();
    std::weak_ptr<Messenger> inbox = training.messenger;
    training.resultShown();
    for (int i = 0; i < 100; ++i) announce(1, "damaged");
    EXPECT_TRUE(inbox.expired());
    EXPECT_EQ(messengerCount(), 0u);
}

}  // namespace
}  // namespace zelmora
