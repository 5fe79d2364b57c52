// The screen of a mission flight: the free flight's screen with an instruction box paged with F2
// and F3, an inbox that scores the flight's announcements by the mission's rules, the result in
// large letters that fades while the flight goes on, and an exit to the debriefing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/flightStates.h"

namespace zelmora {

class Messenger;
class Mission;
struct MissionFlight;
class TextOverlay;

inline constexpr const char* missionCompleted = "MISSION COMPLETED";
inline constexpr const char* missionFailed = "MISSION FAILED";

class MissionState : public FlightState {
public:
    // The flight's script and instruction pages, from the mission.
    explicit MissionState(MissionFlight flight);

    void setup() override;
    void update(float t) override;
    void onEscape() override;
    // At the end of the leaving fade: paused, the debriefing follows.
    void returnToMenu() override;
    virtual void nextPage();
    virtual void previousPage();
    virtual void showPage();
    virtual void showResult(const std::string& text);
    // Fades the result out over five seconds of flight time.
    virtual void fadeResult(float dt);
    virtual void checkResult();
    virtual void pollMessages();

    // Subscribed after the script ran: what the script's commands announced is not scored.
    std::shared_ptr<Messenger> messenger;
    float resultAlpha = 0;
    // Owned by the overlay tree.
    std::shared_ptr<TextOverlay> resultText;
    std::shared_ptr<TextOverlay> instructions;
    std::vector<std::string> pages;
    size_t page = 0;
    // A result has been shown.
    bool finished = false;

private:
    // The mission being flown: the one the game started last.
    [[nodiscard]] Mission* mission() const;
};

// The mission's flight screen, as its briefing launches it.
[[nodiscard]] std::unique_ptr<MissionState> missionStateFor(Mission& mission);

}  // namespace zelmora
