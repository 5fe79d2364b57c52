#include "game/menuStates.h"

#include "flight/aircraft.h"
#include "flight/cannon.h"
#include "framework/font.h"
#include "framework/gui.h"
#include "framework/music.h"
#include "framework/screenFader.h"
#include "framework/settings.h"
#include "framework/sound.h"
#include "game/flightStates.h"
#include "game/introAnim.h"
#include "game/missionMenuState.h"
#include "game/tutorialState.h"
#include "game/zelmora.h"
#include "pilots/player.h"
#include "presentation/scene.h"
#include "presentation/viewGlobals.h"

namespace zelmora {

namespace {

constexpr Colour black{0, 0, 0, 1};
constexpr Colour clear{0, 0, 0, 0};
constexpr Colour white{1, 1, 1, 1};

// The root of the overlay tree and the main fader, both the view's once it exists.
Gui& overlayRoot(Zelmora& game) { return *game.view->gui; }
ScreenFader& mainFader(Zelmora& game) { return *game.view->fader; }

// Every screen starts from an empty overlay tree.
void emptyOverlays(Zelmora& game) { overlayRoot(game).dispose(); }

}  // namespace

const std::vector<MenuItem>& titleMenuItems() {
    static const std::vector<MenuItem> items{{"Missions", "MissionMenuState"},
                                             {"How to fly", "TutorialState"},
                                             {"Free flight", "FreeFlightMenuState"},
                                             {"Credits", "CreditsState"},
                                             {"Quit", ""}};
    return items;
}

const std::vector<std::string>& freeFlightAircraft() {
    static const std::vector<std::string> labels{"Meteor", "Vampire", "York", "Sukhoi", "Yak", "Tupolev"};
    return labels;
}

std::string flightScriptFor(const std::string& label) { return label + "flight"; }

const std::string& creditsText() {
    static const std::string text =
        "ZELMORA\n"
        "Designed and programmed by the Zelmora developers\n"
        "\n"
        "The title music, the engines, guns and every other sound\n"
        "are made when the game is built, by its own generators,\n"
        "with FluidSynth and the TimGM6mb sound font of Debian\n"
        "\n"
        "Fonts from Debian: Liberation Sans, Bebas Neue, Breip,\n"
        "Linux Libertine and Courier Prime (SIL OFL or GPL),\n"
        "URW Nimbus Sans Narrow (AGPL with font exception)\n"
        "\n"
        "Built on SDL, SDL_image, SDL_mixer, OpenGL, GLEW,\n"
        "OpenAL Soft, FreeType, ODE, libpng, libsndfile, Vorbis:\n"
        "our thanks to all who made them free to use";
    return text;
}

// ---- What the screens share

void MenuScreen::update(float t) {
    if (handOverToFlight()) return;
    if (game->intro) game->intro->update(t);
}

HorizontalMenu& MenuScreen::addMenu(Font& font,
                                    const std::vector<std::pair<std::string, ButtonAction>>& items,
                                    float x, float y) {
    auto menu = std::make_shared<HorizontalMenu>(font, HorizontalMenu::standardSeparator,
                                                 HorizontalMenu::standardSeparatorOffset);
    for (const auto& [text, action] : items) menu->addItem(text, action);
    menu->centreOrigin();
    overlayRoot(*game).add(menu, x, y);
    return *menu;
}

void MenuScreen::changeTo(std::unique_ptr<State> successor) {
    if (leaving) return;
    leaving = true;
    next = std::move(successor);
}

// ---- The title screen

void MainMenuState::setup() {
    State::setup();
    emptyOverlays(*game);
    // Whatever a flight left switched: the overlays are shown, the forces hidden, and the player
    // has no aircraft on the title screen.
    game->view->showOverlays = true;
    game->view->scene->showForces = false;
    game->player->reset();
    if (!noMouse) showCursor();
    clicksEnabled = true;
    // A flight left paused comes back unpaused.
    game->unpause();
    if (!game->intro) {
        mainFader(*game).fadeTo(black, 0);
        // Just above the menu. In window pixels: the GUI's pixel area may be wider than the
        // window in full screen.
        warpMouse(static_cast<int32_t>(screenPixelWidth / 2),
                  static_cast<int32_t>(screenPixelHeight) - 30);
        game->intro = std::make_unique<IntroAnim>(*game);
    } else {
        game->intro->restart();
    }
    mainFader(*game).fadeTo(clear, 0.3f);

    auto title = TextOverlay::create("ZELMORA", *titleFont);
    title->centreOrigin();
    title->colour = white;
    overlayRoot(*game).add(title, guiCentreX, guiTop + 80);

    menu = &addMenu(*italicFont,
                    {{"Missions", [this](const std::string& t) { chooseMissions(t); }},
                     {"How to fly", [this](const std::string& t) { chooseHowToFly(t); }},
                     {"Free flight", [this](const std::string& t) { chooseFreeFlight(t); }},
                     {"Credits", [this](const std::string& t) { chooseCredits(t); }},
                     {"Quit", [this](const std::string& t) { chooseQuit(t); }}},
                    guiCentreX, guiTop + 340);
}

void MainMenuState::update(float t) {
    if (handOverToFlight()) return;
    // Only the title screen starts the music again when it ends; without a piece (no audio
    // device, or `nomusic`) there is nothing to start, and nothing is asked of the mixer.
    if (game->music && game->music->stream && !game->music->isPlaying()) game->music->play(0, 1);
    MenuScreen::update(t);
    IntroAnim* intro = game->intro.get();
    if (!intro) return;
    // The lesson takes over the leader once the fly-by films it with its orbiting camera.
    if (intro->phase == 2 && howToFlyChosen && !next) {
        intro->removeWingman();
        next = std::make_unique<TutorialState>();
    }
    // A hidden or emptied menu has nothing under the mouse.
    MenuHover hover{};
    if (menu && !leaving)
        for (size_t i = 0; i < hover.size() && i < menu->buttons.size(); ++i)
            hover[i] = menu->buttons[i]->hovered && menu->buttons[i]->shown();
    intro->menuHover = hover;
}

void MainMenuState::onEscape() { chooseQuit(""); }

void MainMenuState::chooseHowToFly(const std::string&) {
    // The lesson is a change of screen under way from here: Escape must not start the quit fade
    // while the switch still waits for the fly-by.
    if (leaving) return;
    leaving = true;
    emptyOverlays(*game);
    menu = nullptr;
    howToFlyChosen = true;
    game->unpause();
}

void MainMenuState::steadyIntro() {
    if (!game->intro) return;
    game->intro->holdAltitude();
    // The item clicked was under the mouse: the leader must not keep answering it.
    game->intro->menuHover = {};
}

void MainMenuState::chooseFreeFlight(const std::string&) {
    if (leaving) return;
    steadyIntro();
    changeTo(std::make_unique<FreeFlightMenuState>());
}

void MainMenuState::chooseMissions(const std::string&) {
    if (leaving) return;
    steadyIntro();
    // Hovering "Missions" had the leader fire a burst; it must not go on firing behind the map.
    if (game->intro)
        if (Aircraft* lead = game->intro->lead(); lead && lead->cannon) lead->cannon->stopFiring();
    changeTo(std::make_unique<MissionMenuState>());
}

void MainMenuState::chooseCredits(const std::string&) {
    if (leaving) return;
    steadyIntro();
    changeTo(std::make_unique<CreditsState>());
}

void MainMenuState::chooseQuit(const std::string&) {
    // A second Escape during the fade must not start it again.
    if (leaving) return;
    leaving = true;
    clicksEnabled = false;
    setSoundVolume(0, 0.2f);
    mainFader(*game).fadeTo(black, 0.2f, whileCurrent([this] { doQuit(); }));
}

void MainMenuState::doQuit() { game->quitting = true; }

// ---- The aircraft choice of free flight

void FreeFlightMenuState::setup() {
    State::setup();
    emptyOverlays(*game);
    if (game->intro) game->intro->panCamera(-0.06f);
    std::vector<std::pair<std::string, ButtonAction>> aircraft;
    for (const std::string& label : freeFlightAircraft())
        aircraft.push_back({label, [this](const std::string& t) { chooseAircraft(t); }});
    addMenu(*italicFont, aircraft, guiCentreX, guiTop + 325);
    addMenu(*italicFont, {{"(go back)", [this](const std::string& t) { goBack(t); }}}, guiCentreX,
            guiTop + 360);
}

void FreeFlightMenuState::onEscape() { goBack(""); }

void FreeFlightMenuState::chooseAircraft(const std::string& label) {
    if (leaving) return;
    leaving = true;
    chosenAircraft = label;
    mainFader(*game).fadeTo(black, 0.5f, whileCurrent([this] { startFlight(); }));
    if (game->music) game->music->fadeOut(3000);
    // No second choice during the fade.
    clicksEnabled = false;
}

void FreeFlightMenuState::startFlight() {
    // The fly-by goes with the level.
    game->intro.reset();
    game->clearLevel();
    mainFader(*game).fadeTo(clear, 1.0f);
    setSoundVolume(0, 0);
    setSoundVolume(1, 0.5f);
    next = std::make_unique<FlightState>(flightScriptFor(chosenAircraft));
}

void FreeFlightMenuState::goBack(const std::string&) { changeTo(std::make_unique<MainMenuState>()); }

// ---- The credits

void CreditsState::setup() {
    State::setup();
    emptyOverlays(*game);
    if (game->intro) game->intro->panCamera(0.23f);
    auto credits = TextOverlay::createSized(centreColumnWidth - 30, guiBottom, creditsText(),
                                            *textFont, "wrap");
    credits->colour = white;
    credits->format = "centre";
    overlayRoot(*game).add(credits, guiLeft + 15, guiTop + 20);
    addMenu(*textFont, {{"(go back)", [this](const std::string& t) { goBack(t); }}}, guiCentreX,
            guiBottom - 80);
}

void CreditsState::onEscape() { goBack(""); }

void CreditsState::goBack(const std::string&) { changeTo(std::make_unique<MainMenuState>()); }

}  // namespace zelmora
