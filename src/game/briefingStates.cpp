#include "game/briefingStates.h"

#include <map>

#include "flight/aircraft.h"
#include "framework/gui.h"
#include "framework/music.h"
#include "framework/screenFader.h"
#include "framework/settings.h"
#include "framework/sound.h"
#include "game/missionStates.h"
#include "game/missions.h"
#include "game/zelmora.h"

namespace zelmora {

namespace {

constexpr Colour black{0, 0, 0, 1};
constexpr Colour clear{0, 0, 0, 0};

constexpr int32_t ourSide = 1;
constexpr int32_t enemySide = 2;
const ChalkLine enemyHeading{"Enemy losses: \n", 0.5f};
const ChalkLine ourHeading{"\nOur losses: \n", 0.5f};

ScreenFader& mainFader(Zelmora& game) { return *game.view->fader; }

void append(ChalkState& board, const std::vector<ChalkLine>& lines) {
    for (const ChalkLine& line : lines)
        board.elements.push_back(std::make_unique<MainTextElement>(line.text, line.seconds));
}

}  // namespace

// ---- What the boards write

std::vector<ChalkLine> statusLines(const std::string& status) {
    if (status == "success") return {{"Good show!\n\n", 1.0f}};
    if (status == "failure") return {{"Bad luck, old man.\n\n", 1.0f}};
    return {};
}

std::vector<ChalkLine> lossLines(const std::vector<AircraftRecord>& records, int32_t side) {
    // Ordered by type name, so the board reads the same every time.
    std::map<std::string, int32_t> count;
    for (const AircraftRecord& record : records)
        if (record.faction == side) ++count[record.name];
    if (count.empty()) return {{"  none \n", 0.5f}};
    std::vector<ChalkLine> lines;
    for (const auto& [name, n] : count) lines.push_back({"  " + std::to_string(n) + " x " + name + "\n", 0.5f});
    return lines;
}

std::vector<ChalkLine> lossesText(const std::vector<AircraftRecord>& records) {
    std::vector<ChalkLine> lines{enemyHeading};
    for (ChalkLine& line : lossLines(records, enemySide)) lines.push_back(std::move(line));
    lines.push_back(ourHeading);
    for (ChalkLine& line : lossLines(records, ourSide)) lines.push_back(std::move(line));
    return lines;
}

std::unique_ptr<BriefingElement> makeBriefingElement(const ChalkElement& e) {
    using Kind = ChalkElement::Kind;
    std::unique_ptr<BriefingElement> element;
    const auto x = static_cast<float>(e.x);
    const auto y = static_cast<float>(e.y);
    switch (e.kind) {
        case Kind::mainText: element = std::make_unique<MainTextElement>(e.content, e.seconds); break;
        case Kind::label: element = std::make_unique<TextElement>(e.content, x, y, e.seconds); break;
        case Kind::picture: element = std::make_unique<SpriteElement>(e.content, x, y, e.seconds); break;
        case Kind::pause: element = std::make_unique<PauseElement>(e.seconds); break;
    }
    if (e.colour == ChalkColour::red) element->inRed();
    if (e.colour == ChalkColour::yellow) element->inYellow();
    return element;
}

std::unique_ptr<BriefingState> briefingFor(const Mission& mission) {
    const BriefingContents contents = mission.createBriefing();
    auto briefing = std::make_unique<BriefingState>(contents.textX, contents.textY,
                                                    contents.textWidth, contents.textHeight);
    for (const ChalkElement& element : contents.elements)
        briefing->elements.push_back(makeBriefingElement(element));
    return briefing;
}

// ---- The briefing

BriefingState::BriefingState(float x, float y, float width, float height) {
    textX = x;
    textY = y;
    textWidth = width;
    textHeight = height;
}

void BriefingState::setup() {
    ChalkState::setup();
    startButton = addBoardButton("Start mission", [this](const std::string& label) { startMission(label); },
                                 guiFullRight - 160, guiBottom - 41);
}

void BriefingState::startMission(const std::string&) {
    if (leaving) return;
    leaving = true;
    clicksEnabled = false;
    mainFader(*game).fadeTo(black, 0.5f, whileCurrent([this] { launchMission(); }));
    if (game->music) game->music->fadeOut(3000);
}

void BriefingState::launchMission() {
    game->clearLevel();
    mainFader(*game).fadeTo(clear, 1.0f);
    setSoundVolume(0, 0);
    setSoundVolume(1, 0.5f);
    // Its set-up builds the flight's world.
    if (game->mission) next = missionStateFor(*game->mission);
}

// ---- The debriefing

void DebriefingState::setup() {
    ChalkState::setup();
    backButton->setText("Main menu");
    flyAgainButton = addBoardButton("Fly mission again", [this](const std::string& label) { flyAgain(label); },
                                    guiFullRight - 200, guiBottom - 41);
    // Now, while the flight's records of destroyed aircraft are still there.
    writeStatus();
    writeLosses();
    mainFader(*game).fadeTo(clear, 1.0f);
    if (!noMouse) showCursor();
    clicksEnabled = true;
    game->clearLevel();
    // The flight paused the game before it left.
    game->unpause();
}

void DebriefingState::writeStatus() {
    if (game->mission) append(*this, statusLines(game->mission->status));
}

void DebriefingState::writeLosses() {
    append(*this, {enemyHeading});
    listLosses(enemySide);
    append(*this, {ourHeading});
    listLosses(ourSide);
}

void DebriefingState::listLosses(int32_t side) { append(*this, lossLines(destroyedAircraft(), side)); }

void DebriefingState::flyAgain(const std::string&) {
    if (leaving || !game->mission) return;
    leaving = true;
    clicksEnabled = false;
    mainFader(*game).fadeTo(black, 0.5f, whileCurrent([this] { restartMission(); }));
}

void DebriefingState::restartMission() {
    mainFader(*game).fadeTo(clear, 0.5f);
    game->startMission(game->mission->name);
}

}  // namespace zelmora
