#include "game/missions.h"

namespace zelmora {

std::unordered_map<std::string, Mission*> missionRegistry;
std::vector<std::unique_ptr<Mission>> missionList;

namespace {

using Kind = ChalkElement::Kind;

ChalkElement text(std::string content, float seconds) {
    return {Kind::mainText, std::move(content), 0, 0, seconds, ChalkColour::white};
}

ChalkElement label(std::string content, int x, int y, float seconds,
                   ChalkColour colour = ChalkColour::white) {
    return {Kind::label, std::move(content), x, y, seconds, colour};
}

ChalkElement picture(std::string file, int x, int y, float seconds,
                     ChalkColour colour = ChalkColour::white) {
    return {Kind::picture, std::move(file), x, y, seconds, colour};
}

ChalkElement pause(float seconds) { return {Kind::pause, "", 0, 0, seconds, ChalkColour::white}; }

constexpr ChalkColour red = ChalkColour::red;
constexpr ChalkColour yellow = ChalkColour::yellow;

}  // namespace

Mission::Mission(std::string name_, std::string title_, std::string date_, int mapX_, int mapY_,
                 std::string script_)
    : name(std::move(name_)),
      title(std::move(title_)),
      date(std::move(date_)),
      mapX(mapX_),
      mapY(mapY_),
      script(std::move(script_)) {}

MissionFlight Mission::createMissionState() { return {script, {}}; }

void Mission::evaluate(Game*) {}

void Mission::reset() {
    status.clear();
    score = 0.0f;
}

void Mission::handleAnnouncement(const Announcement& announcement) {
    if (announcement.message == "destroyed" || announcement.message == "going_down")
        score += announcement.value;
    else if (announcement.message == "mission_critical_destroyed")
        status = "failure";
}

void Mission::succeedAbove(float threshold) {
    if (score > threshold) status = "success";
}

PractiseMission::PractiseMission()
    : Mission("practise", "Weapons training", "May 16th, 1951", 394, 119, "targetpractise") {}

BriefingContents PractiseMission::createBriefing() const {
    return {30, 115, 300, 350,
            {
                text("You will train in a Vampire, attacking an airship and a target drone with "
                     "guns and rockets.\n \n",
                     1.0f),
                picture("chalk_vampire.png", 415, 205, 0.3f),
                label("Blue 1 (Corvane)", 376, 232, 0.3f),
                picture("chalk_airship.png", 315, 17, 0.3f, yellow),
                picture("chalk_yak.png", 470, 17, 0.3f, yellow),
                label("targets", 395, 56, 0.3f, yellow),
                picture("chalk_airship.png", 373, 275, 0.3f),
                label("Boadicea", 402, 310, 0.3f),
                picture("chalk_up_arrow.png", 426, 88, 0.3f),
                text("Launch from Boadicea and follow instructions.\n \n", 1.0f),
            }};
}

MissionFlight PractiseMission::createMissionState() {
    // The level clear before the flight ended every earlier subscription, so the flight gets an
    // inbox of its own from here on.
    messenger = newMessenger();
    return {script,
            {
                "This is a Vampire multirole fighter. It is less powerful but more maneuverable "
                "than a Meteor, and light enough to operate from an airship. [Press F2 for the "
                "next instruction, or F3 for the previous one]",
                "You can pause the game at any time by pressing Pause, P or Esc. [F2/F3]",
                "Pause the game now. [F2/F3]",
                "While paused, try moving the camera to look around. [F2/F3]",
                "Now try pressing Q and A to cycle through available targets. The Tab key "
                "selects the target nearest the middle of the screen (you can also clear your "
                "target by tapping Tab). [F2/F3]",
                "Press Q until you have the 'target hulk' selected. Then press P to unpause the "
                "game. [F2/F3]",
                "Press Shift to look your view to your target, so that it is always kept on "
                "screen. [F2/F3]",
                "Turn your aircraft to face the hulk. Remember that turning can take several "
                "seconds. Do not try to use rapid, wild movements of the controls to turn "
                "faster, as this will just lead to loss of control. [F2/F3]",
                "Once you are facing the target, hold down space to move to the internal view to "
                "line up a shot, or Alt to zoom tightly onto the gunsight view. [F2/F3]",
                "The Ctrl key fires your guns. Their range is about 800 yards. [F2/F3]",
                "(You can press F1 to see what all the keys do.) [F2/F3]",
                "You guns will not damage the airship much. To do serious damage, you need to "
                "use your rockets. [F2/F3]",
                "Your Vampire is armed with 60lb rockets. These have a range of about 1500 "
                "yards, and drop considerably with gravity, so need to be aimed with care. "
                "[F2/F3]",
                "Hit the airship with at least one rocket. They are fired using the C key. "
                "[F2/F3]",
                "Now target the drone, a converted Yak fighter. [F2/F3]",
                "To help you hit moving targets, your Vampire is equipped with a radar-ranging "
                "gunsight. This is the circle of six pips visible in the internal or gunsight "
                "view. [F2/F3]",
                "When you are within 2000 yards of your target, this will show roughly where "
                "your bullets will be when they reach the target's range. [F2/F3]",
                "The result is that if you keep your target inside the circle of pips for half a "
                "second, then fire while continuing to maneuver smoothly so that it stays inside "
                "the pips, you will be shooting in the right direction. [F2/F3]",
                "Shoot down the drone fighter. [F2/F3]",
                "There are no more instructions. The mission is complete when the drone is "
                "destroyed and the airship hulk has been hit with at least one rocket. [F3]",
                "",
            }};
}

void PractiseMission::pollMessages() {
    if (!messenger) return;
    for (const Announcement& announcement : messenger->drain())
        if (announcement.message == "rocket_hit") rocketHit = true;
}

void PractiseMission::evaluate(Game*) {
    pollMessages();
    if (score > 5.0f && rocketHit) status = "success";
}

void PractiseMission::reset() {
    Mission::reset();
    rocketHit = false;
    messenger.reset();
}

void PractiseMission::resultShown() {
    // Nothing reads the inbox after the result, so it leaves the bus instead of filling up.
    messenger.reset();
}

PatrolMission::PatrolMission()
    : Mission("patrol", "Cloud patrol", "June 3rd, 1951", 434, 243, "patrol") {}

BriefingContents PatrolMission::createBriefing() const {
    return {40, 89, 330, 210,
            {
                text("You are on patrol, with two Meteors.\n \n", 1.0f),
                picture("chalk_meteor.png", 408, 217, 0.3f),
                picture("chalk_meteor.png", 454, 241, 0.3f),
                picture("chalk_up_arrow.png", 445, 109, 0.3f),
                label("Red 1 (Corvane)", 388, 285, 0.3f),
                label("Red 2 (Dunmarrow)", 381, 301, 0.5f),
                text("Control has picked up something coming, fast, over the border.\n \n ", 1.1f),
                picture("chalk_right_arrow.png", 373, 38, 0.3f, red),
                picture("chalk_sukhoi.png", 322, 28, 0.3f, red),
                text("We believe it's a group of Sukhoi fighters on their way north to support "
                     "the guerrillas. Find them and shoot them down.\n \n",
                     1.4f),
            }};
}

void PatrolMission::evaluate(Game*) { succeedAbove(35.0f); }

DefendMission::DefendMission()
    : Mission("defend", "Convoy scramble", "August 27th, 1951", 452, 192, "convoy_defense") {}

BriefingContents DefendMission::createBriefing() const {
    return {36, 31, 462, 113,
            {
                text("We are escorting a caravan home from the refinery.\n \n", 1.0f),
                picture("chalk_airship.png", 275, 205, 0.4f),
                label("Boadicea", 305, 240, 0.2f),
                label("Perelandra", 70, 194, 0.3f),
                label("Port of Leith", 62, 220, 0.3f),
                label("Phaeton", 196, 194, 0.3f),
                label("Empress", 196, 220, 0.3f),
                picture("chalk_short_left_arrow.png", 20, 212, 0.2f),
                pause(1.0f),
                text("We've been jumped by raiders. Two groups, coming from the southwest.\n \n",
                     1.0f),
                picture("chalk_up_right_arrow.png", 100, 280, 0.5f, red),
                picture("chalk_up_right_arrow.png", 210, 280, 0.5f, red),
                text("Do what you can.", 1.0f),
                picture("chalk_vampire.png", 415, 242, 0.2f),
                picture("chalk_vampire.png", 445, 267, 0.2f),
                label("Red 1 (Corvane)", 388, 300, 0.2f),
                label("Red 2 (Ellstrop)", 375, 316, 0.2f),
            }};
}

void DefendMission::evaluate(Game*) { succeedAbove(75.0f); }

EscortMission::EscortMission()
    : Mission("escort", "THE CHIEFTAN'S VISIT", "November 10th, 1951", 272, 242, "escort") {}

BriefingContents EscortMission::createBriefing() const {
    return {35, 25, 360, 150,
            {
                text("The chieftan of the Tavorenga is flying to a conference in Port Maxwell, in "
                     "an unarmed airliner.\n\n",
                     1.0f),
                picture("chalk_up_arrow.png", 445, 33, 0.2f),
                picture("chalk_bomber.png", 430, 160, 0.8f),
                text("We will escort him on the first leg of his trip, with two Meteors.\n \n",
                     1.0f),
                picture("chalk_meteor.png", 400, 210, 0.3f),
                picture("chalk_meteor.png", 450, 240, 0.3f),
                label("Red 1 (Corvane)", 388, 285, 0.3f),
                label("Red 2 (Dunmarrow)", 386, 301, 0.3f),
            }};
}

void EscortMission::evaluate(Game*) { succeedAbove(55.0f); }

void registerMission(std::unique_ptr<Mission> mission) {
    missionRegistry[mission->name] = mission.get();
    missionList.push_back(std::move(mission));
}

void registerMissions() {
    if (!missionList.empty()) return;
    registerMission(std::make_unique<PractiseMission>());
    registerMission(std::make_unique<PatrolMission>());
    registerMission(std::make_unique<DefendMission>());
    registerMission(std::make_unique<EscortMission>());
}

Mission* findMission(const std::string& name) {
    auto found = missionRegistry.find(name);
    return found == missionRegistry.end() ? nullptr : found->second;
}

}  // namespace zelmora
