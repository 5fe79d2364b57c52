// The four missions: what the mission map shows of each, the chalk-board briefing that introduces
// it, the script that builds its world, the training mission's instruction pages, and the rule
// that decides success.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/messenger.h"

namespace zelmora {

class Game;

enum class ChalkColour { white, red, yellow };

// One element the chalk board writes, followed by a wait of `seconds` before the next.
struct ChalkElement {
    enum class Kind { mainText, label, picture, pause };
    Kind kind = Kind::pause;
    std::string content;  // the text, or the picture's file name in "graphics/"
    int x = 0;            // labels and pictures only, GUI units from the central column's left
    int y = 0;
    float seconds = 0.0f;
    ChalkColour colour = ChalkColour::white;
};

// What a briefing board holds: the rectangle of its main text and the elements in writing order.
struct BriefingContents {
    float textX = 0.0f;
    float textY = 0.0f;
    float textWidth = 0.0f;
    float textHeight = 0.0f;
    std::vector<ChalkElement> elements;
};

// What a mission's flight starts from: the script that builds its world and the instruction
// pages paged with F2 and F3 (only the training mission has any).
struct MissionFlight {
    std::string script;
    std::vector<std::string> instructionPages;
};

class Mission {
public:
    Mission(std::string name, std::string title, std::string date, int mapX, int mapY,
            std::string script);
    virtual ~Mission() = default;

    // The board's contents for the briefing screen.
    virtual BriefingContents createBriefing() const = 0;
    // Called when the mission's flight begins (after the level clear that precedes it).
    virtual MissionFlight createMissionState();
    // Sets "success" when the rule holds; never sets "failure".
    virtual void evaluate(Game* game);
    virtual void reset();

    // The flight's announcements: "destroyed" and "going_down" add their value to the score,
    // "mission_critical_destroyed" fails the mission.
    void handleAnnouncement(const Announcement& announcement);
    // The result has been shown and nothing more is evaluated this flight.
    virtual void resultShown() {}

    const std::string name;
    const std::string title;
    const std::string date;
    const int mapX;
    const int mapY;
    const std::string script;
    std::string status;
    float score = 0.0f;

protected:
    void succeedAbove(float threshold);
};

class PractiseMission : public Mission {
public:
    PractiseMission();
    BriefingContents createBriefing() const override;
    MissionFlight createMissionState() override;
    void evaluate(Game* game) override;
    void reset() override;
    void resultShown() override;
    void pollMessages();

    // The mission's own inbox for the current flight; a level clear unregisters it, and it is
    // let go once the result is shown so that nothing piles up in it for the rest of the flight.
    std::shared_ptr<Messenger> messenger;
    bool rocketHit = false;
};

class PatrolMission : public Mission {
public:
    PatrolMission();
    BriefingContents createBriefing() const override;
    void evaluate(Game* game) override;
};

class DefendMission : public Mission {
public:
    DefendMission();
    BriefingContents createBriefing() const override;
    void evaluate(Game* game) override;
};

class EscortMission : public Mission {
public:
    EscortMission();
    BriefingContents createBriefing() const override;
    void evaluate(Game* game) override;
};

// Registered once at start-up and never emptied: by name, and in registration order (which is
// also the order of the mission map).
extern std::unordered_map<std::string, Mission*> missionRegistry;
extern std::vector<std::unique_ptr<Mission>> missionList;

void registerMission(std::unique_ptr<Mission> mission);
// The four missions in map order; a second call changes nothing.
void registerMissions();
// The mission of that name, or none.
Mission* findMission(const std::string& name);

}  // namespace zelmora
