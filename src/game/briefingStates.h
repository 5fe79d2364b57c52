// The two chalk-board screens around every mission flight: the briefing, which writes the
// mission's elements and starts its flight, and the debriefing, which writes the result and the
// losses of both sides and offers the mission again or the title screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "flight/damage.h"
#include "game/chalkStates.h"

namespace zelmora {

class Mission;
struct BriefingContents;
struct ChalkElement;

class BriefingState : public ChalkState {
public:
    // The rectangle of the main text box; the mission appends its elements before the set-up.
    BriefingState(float textX, float textY, float textWidth, float textHeight);

    void setup() override;
    // "Start mission": to black, with the title music fading out, then the flight.
    virtual void startMission(const std::string& label);
    virtual void launchMission();

    std::shared_ptr<Button> startButton;
};

class DebriefingState : public ChalkState {
public:
    void setup() override;
    // The result line, from the current mission's status.
    virtual void writeStatus();
    virtual void writeLosses();
    // One line per aircraft type the side lost, or the none line.
    virtual void listLosses(int32_t side);
    virtual void flyAgain(const std::string& label);
    virtual void restartMission();

    std::shared_ptr<Button> flyAgainButton;
};

// A piece of main text and the wait after it.
struct ChalkLine {
    std::string text;
    float seconds;
    bool operator==(const ChalkLine&) const = default;
};

// "Good show!" for a success, "Bad luck, old man." for a failure, nothing for a flight left
// before its result.
[[nodiscard]] std::vector<ChalkLine> statusLines(const std::string& status);
// The side's losses counted by type, in the order of the type names; "  none " for none.
[[nodiscard]] std::vector<ChalkLine> lossLines(const std::vector<AircraftRecord>& records,
                                               int32_t side);
// The enemy's losses (side 2), then ours (side 1), each under its heading.
[[nodiscard]] std::vector<ChalkLine> lossesText(const std::vector<AircraftRecord>& records);

// The board element for one element of a mission's briefing.
[[nodiscard]] std::unique_ptr<BriefingElement> makeBriefingElement(const ChalkElement& element);
// The mission's briefing screen, its elements queued.
[[nodiscard]] std::unique_ptr<BriefingState> briefingFor(const Mission& mission);

}  // namespace zelmora
