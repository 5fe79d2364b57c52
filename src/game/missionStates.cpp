#include "game/missionStates.h"

#include <SDL/SDL.h>

#include "framework/gui.h"
#include "framework/log.h"
#include "framework/messenger.h"
#include "framework/textOverlay.h"
#include "game/briefingStates.h"
#include "game/missions.h"
#include "game/zelmora.h"
#include "presentation/viewGlobals.h"

namespace zelmora {

namespace {

constexpr Colour black{0, 0, 0, 1};
// The result fades out over five seconds of flight time.
constexpr float resultFadeRate = 0.2f;

}  // namespace

MissionState::MissionState(MissionFlight flight) : pages(std::move(flight.instructionPages)) {
    script = std::move(flight.script);
}

std::unique_ptr<MissionState> missionStateFor(Mission& mission) {
    return std::make_unique<MissionState>(mission.createMissionState());
}

Mission* MissionState::mission() const { return game->mission; }

void MissionState::setup() {
    // The flight's screen, ending with its script: the world exists from here on.
    FlightState::setup();
    messenger = newMessenger();
    // The upper left of the central column.
    instructions = TextOverlay::createSized(centreColumnWidth - 100, guiBottom, "", *textFont, "wrap");
    instructions->colour = black;
    game->view->gui->add(instructions, guiLeft + 10, guiTop + 10);
    showPage();
    bindKey(SDLK_F2, [this] { nextPage(); });
    bindKey(SDLK_F3, [this] { previousPage(); });
}

void MissionState::nextPage() {
    if (page + 1 < pages.size()) ++page;
    showPage();
}

void MissionState::previousPage() {
    if (page > 0) --page;
    showPage();
}

void MissionState::showPage() {
    if (page < pages.size()) instructions->setText(pages[page]);
}

void MissionState::update(float t) {
    FlightState::update(t);
    instructions->visible = helpPage == 0;
    pollMessages();
    checkResult();
    if (finished) fadeResult(t);
}

void MissionState::pollMessages() {
    if (!messenger) return;
    Mission* flown = mission();
    for (const Announcement& announcement : messenger->drain())
        if (flown) flown->handleAnnouncement(announcement);
}

void MissionState::checkResult() {
    Mission* flown = mission();
    if (finished || !flown) return;
    // After the announcements: a rule met in the same frame as a critical loss wins.
    flown->evaluate(game);
    if (flown->status == "success") {
        showResult(missionCompleted);
    } else if (flown->status == "failure") {
        showResult(missionFailed);
    } else {
        return;
    }
    finished = true;
    flown->resultShown();
}

void MissionState::showResult(const std::string& text) {
    resultText = TextOverlay::create(text, *largeFont);
    resultText->centreOrigin();
    resultText->colour = black;
    game->view->gui->add(resultText, guiCentreX, 130);
    resultAlpha = 1;
    // The console and the log keep it too, after it has faded from the screen.
    printLine(text);
    helpPrompt->setText("Press Esc to finish mission");
    pauseText->setText("Paused - press Esc to finish mission");
}

void MissionState::fadeResult(float dt) {
    resultAlpha = moveTowards(resultAlpha, 0, resultFadeRate * dt);
    if (resultText) resultText->colour = {0, 0, 0, resultAlpha};
}

void MissionState::onEscape() {
    // Before a result, the free flight's way: pause first, leave on the second press.
    if (!finished) {
        FlightState::onEscape();
        return;
    }
    leaveThroughFade();
}

void MissionState::returnToMenu() {
    game->pause();
    next = std::make_unique<DebriefingState>();
}

}  // namespace zelmora
