#include "game/missionMenuState.h"

#include <algorithm>

#include "framework/button.h"
#include "framework/screenFader.h"
#include "framework/sound.h"
#include "framework/textOverlay.h"
#include "game/introAnim.h"
#include "game/missions.h"
#include "game/zelmora.h"
#include "presentation/viewGlobals.h"

namespace zelmora {

namespace {

constexpr Colour black{0, 0, 0, 1};
constexpr Colour clear{0, 0, 0, 0};
constexpr Colour white{1, 1, 1, 1};
constexpr Colour unseen{1, 1, 1, 0};

// The fade-in and fade-out take a third of a second.
constexpr float mapFadeRate = 3;

Colour whiteAt(float alpha) { return {1, 1, 1, alpha}; }

}  // namespace

Sprite mapSprite() { return Sprite("map.png", 0, 0, 730, 410, 0, 0); }
Sprite blobSprite() { return Sprite("blob_cross.png", 0, 0, 24, 24, 0, 0); }

GuiPoint crossPlace(const Mission& mission) {
    return {guiLeft - 50 + static_cast<float>(mission.mapX), guiTop + static_cast<float>(mission.mapY)};
}

float mapAlpha(float wobble, float progress) { return (0.7f + 0.1f * wobble) * progress; }

size_t stepMission(size_t index, int direction, size_t count) {
    if (direction < 0) return index > 0 ? index - 1 : index;
    return index + 1 < count ? index + 1 : index;
}

void MissionMenuState::setup() {
    State::setup();
    Gui& root = *game->view->gui;
    root.dispose();
    wobble = NoisyWalk();
    map = overlayFromSprite(mapSprite());
    map->colour = unseen;
    // The picture hangs upwards from its place: 730 by 410 centred on the screen, five units
    // beyond its top and bottom edges.
    map->setOrigin(360, -205);
    root.add(map, guiCentreX, guiCentreY);
    createMenus();
    if (selectedMission >= missionList.size()) selectedMission = 0;
    showMission(selectedMission);
}

void MissionMenuState::createMenus() {
    menu = &addMenu(*italicFont,
                    {{"Previous", [this](const std::string& t) { previousMission(t); }},
                     {"Start mission", [this](const std::string& t) { startSelected(t); }},
                     {"Next", [this](const std::string& t) { nextMission(t); }}},
                    guiCentreX, guiTop + 340);
    backMenu = &addMenu(*italicFont, {{"(go back)", [this](const std::string& t) { leave(t); }}},
                        guiCentreX, guiTop + 370);
}

void MissionMenuState::showMission(size_t index) {
    Gui& root = *game->view->gui;
    // The tree's handles go with the removal, and ours with the new ones: nothing of the mission
    // shown before is kept.
    for (Overlay* old : {static_cast<Overlay*>(titleText.get()), blob.get(),
                         static_cast<Overlay*>(dateText.get())})
        if (old) root.remove(*old);
    if (index >= missionList.size()) return;
    shownMission = missionList[index].get();

    titleText = TextOverlay::create(shownMission->title, *stencilFont);
    titleText->colour = unseen;
    titleText->centreOrigin();
    root.add(titleText, guiCentreX, guiTop + 70);

    blob = overlayFromSprite(blobSprite());
    blob->colour = unseen;
    const GuiPoint cross = crossPlace(*shownMission);
    root.add(blob, cross.x, cross.y);

    dateText = TextOverlay::create(shownMission->date, *italicFont);
    dateText->colour = white;
    dateText->centreOrigin();
    root.add(dateText, guiCentreX, guiTop + 26);

    textAlpha = 0;
}

void MissionMenuState::update(float t) {
    if (handOverToFlight()) return;
    // The fly-by goes on behind the map.
    MenuScreen::update(t);
    const float w = wobble.step(10 * t);
    map->colour = whiteAt(mapAlpha(w, progress));
    if (titleText) titleText->colour = whiteAt(textAlpha * progress);
    if (blob) blob->colour = whiteAt(textAlpha * progress);
    textAlpha = std::min(textAlpha + t, 1.0f);
    if (phase == "going down") {
        progress += mapFadeRate * t;
        if (progress >= 1) {
            progress = 1;
            phase = "showing menus";
        }
    } else if (phase == "showing menus") {
        progress = 1;
    } else if (phase == "going up") {
        progress -= mapFadeRate * t;
        if (progress <= 0) {
            changeTo(std::make_unique<MainMenuState>());
            phase.clear();
        }
    }
}

void MissionMenuState::previousMission(const std::string&) {
    const size_t index = stepMission(selectedMission, -1, missionList.size());
    if (index == selectedMission) return;
    selectedMission = index;
    showMission(selectedMission);
}

void MissionMenuState::nextMission(const std::string&) {
    const size_t index = stepMission(selectedMission, +1, missionList.size());
    if (index == selectedMission) return;
    selectedMission = index;
    showMission(selectedMission);
}

void MissionMenuState::startSelected(const std::string&) {
    if (shownMission) choose(shownMission->name);
}

void MissionMenuState::choose(const std::string& name) {
    // One change of screen at a time: a launch under way takes no "(go back)", and a map
    // fading out starts no launch.
    if (leaving || phase == "going up" || phase.empty()) return;
    leaving = true;
    clicksEnabled = false;
    chosenName = name;
    game->view->fader->fadeTo(black, 1.0f, whileCurrent([this] { launch(); }));
    setSoundVolume(0, 0.5f);
}

void MissionMenuState::launch() {
    game->intro.reset();
    game->clearLevel();
    game->view->fader->fadeTo(clear, 0.5f);
    setSoundVolume(1, 0.5f);
    game->startMission(chosenName);
}

void MissionMenuState::leave(const std::string&) {
    if (leaving || phase == "going up" || phase.empty()) return;
    menu->visible = false;
    backMenu->visible = false;
    dateText->visible = false;
    phase = "going up";
}

void MissionMenuState::onEscape() { leave(""); }

}  // namespace zelmora
