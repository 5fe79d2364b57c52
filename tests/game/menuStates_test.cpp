#include "game/menuStates.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "flight/aircraft.h"
#include "flight/island.h"
#include "flight/resources.h"
#include "framework/button.h"
#include "framework/entity.h"
#include "framework/gui.h"
#include "framework/music.h"
#include "framework/screenFader.h"
#include "framework/utils.h"
#include "framework/parser.h"
#include "game/briefingStates.h"
#include "game/flightStates.h"
#include "game/introAnim.h"
#include "game/missionMenuState.h"
#include "game/tutorialState.h"
#include "game/zelmora.h"
#include "pilots/player.h"
#include "game_screens.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using testing::findButton;
using testing::menuTexts;
using MenuTest = testing::ScreenTest;

TEST(MenuData, ItemsAndScripts) {
    std::vector<std::string> texts;
    for (const MenuItem& item : titleMenuItems()) texts.push_back(item.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Missions", "How to fly", "Free flight", "Credits", "Quit"}));
    EXPECT_EQ(flightScriptFor("Meteor"), "Meteorflight");
    EXPECT_EQ(flightScriptFor("Tupolev"), "Tupolevflight");
}

TEST(MenuData, CreditsAreFourParagraphsOfFourteenLines) {
    const std::vector<std::string> lines = splitTextLines(creditsText());
    ASSERT_EQ(lines.size(), 14u);
    int blank = 0;
    for (const std::string& line : lines) blank += line.empty();
    EXPECT_EQ(blank, 3);
    for (const char* name : {"ZELMORA", "SDL_mixer", "OpenAL Soft", "ODE", "FreeType", "OFL", "generators"})
        EXPECT_NE(creditsText().find(name), std::string::npos) << name;
}

TEST_F(MenuTest, EachScreenShowsItsMenus) {
    EXPECT_EQ(menuTexts(*game.view->gui),
              (std::vector<std::string>{"Missions", "How to fly", "Free flight", "Credits", "Quit"}));
    click("Free flight");
    nextFrame();
    EXPECT_EQ(menuTexts(*game.view->gui), (std::vector<std::string>{"Meteor", "Vampire", "York", "Sukhoi",
                                                              "Yak", "Tupolev", "(go back)"}));
    click("(go back)");
    nextFrame();
    click("Credits");
    nextFrame();
    EXPECT_EQ(menuTexts(*game.view->gui), (std::vector<std::string>{"(go back)"}));
}

// Item, the screen a click leads to, and the screen that follows it when going back.
TEST_F(MenuTest, ClicksLeadToTheirScreens) {
    struct Case {
        const char* item;
        const std::type_info& screen;
        float wait = 0;  // s of state-update time before the screen follows
    };
    const Case cases[] = {
        {"Free flight", typeid(FreeFlightMenuState)},
        {"(go back)", typeid(MainMenuState)},
        {"Credits", typeid(CreditsState)},
        {"(go back)", typeid(MainMenuState)},
        {"Missions", typeid(MissionMenuState)},
        // The map leaves through a fade.
        {"(go back)", typeid(MainMenuState)},
        // The lesson waits for the fly-by's orbiting camera, 3.3 s into a fresh fly-by.
        {"How to fly", typeid(TutorialState), 3.5f},
    };
    IntroAnim* intro = game.intro.get();
    for (const Case& c : cases) {
        click(c.item);
        for (float t = 0; t < c.wait; t += 1.0f / 64) nextFrame();
        nextFrame();
        fadeFor(0.5f);
        nextFrame();
        EXPECT_EQ(typeid(*game.state), c.screen) << c.item;
        // The fly-by goes on behind them all.
        EXPECT_EQ(game.intro.get(), intro) << c.item;
    }
}

// Whatever a flight left the player flying, the title screen gives it no aircraft.
TEST_F(MenuTest, TheTitleScreenTakesThePlayersAircraft) {
    game.player->aircraftId = game.intro->leadId;
    click("Credits");
    nextFrame();
    click("(go back)");
    nextFrame();
    EXPECT_EQ(game.player->aircraftId, 0);
    EXPECT_EQ(game.player->aircraft(), nullptr);
}

TEST_F(MenuTest, EscapeGoesBackFromTheMenuScreens) {
    for (const char* item : {"Free flight", "Credits"}) {
        click(item);
        nextFrame();
        game.state->onEscape();
        nextFrame();
        EXPECT_TRUE(current<MainMenuState>()) << item;
    }
}

TEST_F(MenuTest, QuitAndEscapeFadeOutThenQuitOnce) {
    for (bool byEscape : {false, true}) {
        if (byEscape) game.state->onEscape(); else click("Quit");
        EXPECT_FALSE(clicksEnabled);
        fadeFor(0.1f);
        // A second Escape during the fade starts nothing new.
        game.state->onEscape();
        EXPECT_FLOAT_EQ(game.view->fader->duration, 0.2f);
        EXPECT_FALSE(game.quitting);
        fadeFor(0.125f);
        EXPECT_TRUE(game.quitting);
        EXPECT_FLOAT_EQ(game.view->fader->currentColour.a, 1);
        // Back to a fresh title screen for the second round.
        game.quitting = false;
        game.state = std::make_unique<MainMenuState>();
        game.state->init(game);
    }
}

TEST_F(MenuTest, HoverReachesTheFlyByOnlyOnTheTitleScreen) {
    Button* credits = findButton(*game.view->gui, "Credits");
    ASSERT_NE(credits, nullptr);
    credits->hovered = true;
    game.updateState(1.0f / 64);
    EXPECT_TRUE(game.intro->menuHover[static_cast<int>(TitleItem::credits)]);
    click("Credits");
    // The clicked item was under the mouse: its flag must not keep the leader climbing.
    EXPECT_EQ(game.intro->menuHover, MenuHover{});
    nextFrame();
    game.updateState(1.0f / 64);
    EXPECT_EQ(game.intro->menuHover, MenuHover{});
}

TEST_F(MenuTest, ChoosingAnAircraftDropsTheFlyByAfterTheFade) {
    click("Free flight");
    nextFrame();
    const int32_t oldLead = game.intro->leadId;
    click("Meteor");
    EXPECT_FALSE(clicksEnabled);
    // Escape during the launch fade does not go back behind the launch.
    game.state->onEscape();
    EXPECT_EQ(game.state->next, nullptr);
    fadeFor(0.25f);
    ASSERT_NE(game.intro, nullptr);
    fadeFor(0.3f);
    EXPECT_EQ(game.intro, nullptr);
    EXPECT_EQ(Entity::get(oldLead), nullptr);
    EXPECT_EQ(dynamic_cast<FreeFlightMenuState&>(*game.state).chosenAircraft, "Meteor");
    // The flight runs the Meteor's script: the player sits in a Meteor, and there is no fly-by.
    nextFrame();
    ASSERT_TRUE(current<FlightState>());
    EXPECT_EQ(game.state->script, "Meteorflight");
    ASSERT_NE(game.player->aircraft(), nullptr);
    EXPECT_EQ(game.player->aircraft()->resource->key, "meteor");
    EXPECT_EQ(game.intro, nullptr);
    // Escape twice and the leaving fade: the title screen comes back with a fresh fly-by.
    game.state->onEscape();
    game.state->onEscape();
    fadeFor(0.55f);
    nextFrame();
    ASSERT_TRUE(current<MainMenuState>());
    ASSERT_NE(game.intro, nullptr);
    EXPECT_NE(game.intro->leadId, oldLead);
    EXPECT_EQ(game.player->aircraft(), nullptr);
    EXPECT_FALSE(game.paused);
    EXPECT_TRUE(clicksEnabled);
}

// A flight built at the console on a menu screen takes over from it: the flight's screen, with
// no script of its own to run again, the player in the aircraft the console's script gave, the
// fly-by gone and no menu left to click.
TEST_F(MenuTest, AFlightBuiltAtTheConsoleTakesOverFromEveryMenuScreen) {
    for (const char* item : {"", "Free flight", "Credits", "Missions"}) {
        if (*item) {
            click(item);
            nextFrame();
            fadeFor(0.5f);
        }
        ASSERT_FALSE(current<FlightState>()) << item;
        {
            testing::CaptureStdout quiet;
            game.runScript("Meteorflight");
        }
        const int32_t flown = game.player->aircraftId;
        ASSERT_NE(game.player->aircraft(), nullptr) << item;
        nextFrame();
        nextFrame();
        ASSERT_TRUE(current<FlightState>()) << item;
        EXPECT_EQ(game.state->script, "") << item;
        EXPECT_EQ(game.player->aircraftId, flown) << item;
        EXPECT_EQ(game.intro, nullptr) << item;
        EXPECT_TRUE(menuTexts(*game.view->gui).empty()) << item;
        // A fresh title screen, with a fresh fly-by, for the next round.
        game.state = std::make_unique<MainMenuState>();
        game.state->init(game);
        fadeFor(0.5f);
    }
}

// A line typed at the console, run as the console runs it.
void typed(Zelmora& game, const std::string& line) {
    testing::CaptureStdout quiet;
    CommandArgs args;
    CommandEntry entry = parseCommand(line, game.commands, args);
    game.runCommand(entry.handler, args);
}

// The console's `run` on each screen that is no flight: the flight's world is the one its own
// start gives (the islands once, no aircraft of the fly-by or of the screen's world), and its
// screen takes over.
TEST_F(MenuTest, AFlightRunAtTheConsoleOnAnyOtherScreenFliesInItsOwnWorld) {
    size_t islandsAlone = 0, aircraftAlone = 0;
    {
        testing::CaptureStdout quiet;
        game.intro.reset();
        game.clearLevel();
        game.runScript("Meteorflight");
        islandsAlone = islands().size();
        aircraftAlone = liveAircraft().size();
    }
    ASSERT_GT(islandsAlone, 0u);
    ASSERT_EQ(aircraftAlone, 1u);
    const std::function<void()> routes[] = {
        [] {},
        [this] { click("Free flight"); },
        [this] { click("Credits"); },
        [this] { click("Missions"); },
        [this] {
            // As the map's launch leads there.
            testing::CaptureStdout quiet;
            game.intro.reset();
            game.clearLevel();
            game.startMission("patrol");
        },
        [this] {
            click("How to fly");
            for (float t = 0; t < 3.5f; t += 1.0f / 64) nextFrame();
        },
    };
    const std::type_info* screens[] = {&typeid(MainMenuState),    &typeid(FreeFlightMenuState),
                                       &typeid(CreditsState),     &typeid(MissionMenuState),
                                       &typeid(BriefingState),    &typeid(TutorialState)};
    for (size_t i = 0; i < std::size(routes); ++i) {
        // A fresh title screen, with a fresh fly-by.
        {
            testing::CaptureStdout quiet;
            game.state = std::make_unique<MainMenuState>();
            game.state->init(game);
        }
        fadeFor(0.5f);
        routes[i]();
        nextFrame();
        fadeFor(0.5f);
        ASSERT_EQ(typeid(*game.state), *screens[i]) << i;
        typed(game, "run Meteorflight");
        EXPECT_EQ(islands().size(), islandsAlone) << screens[i]->name();
        EXPECT_EQ(liveAircraft().size(), aircraftAlone) << screens[i]->name();
        EXPECT_EQ(game.intro.get(), nullptr) << screens[i]->name();
        const int32_t flown = game.player->aircraftId;
        ASSERT_NE(game.player->aircraft(), nullptr) << screens[i]->name();
        nextFrame();
        nextFrame();
        ASSERT_TRUE(current<FlightState>()) << screens[i]->name();
        EXPECT_EQ(game.state->script, "") << screens[i]->name();
        EXPECT_EQ(game.player->aircraftId, flown) << screens[i]->name();
    }
}

// A script typed during a flight adds to the flight's world, as a script's own `run` does.
TEST_F(MenuTest, AScriptRunAtTheConsoleInAFlightAddsToIt) {
    {
        testing::CaptureStdout quiet;
        // As "Free flight" starts it.
        game.intro.reset();
        game.clearLevel();
        game.state = std::make_unique<FlightState>("Meteorflight");
        game.state->init(game);
    }
    const size_t islandsBefore = islands().size();
    const int32_t flown = game.player->aircraftId;
    ASSERT_NE(game.player->aircraft(), nullptr);
    typed(game, "run Meteorflight");
    EXPECT_EQ(islands().size(), 2 * islandsBefore);
    EXPECT_EQ(liveAircraft().size(), 2u);
    EXPECT_NE(Entity::get(flown), nullptr);
    nextFrame();
    EXPECT_TRUE(current<FlightState>());
}

// A change of screen under way goes on: the quit's fade still ends the run.
TEST_F(MenuTest, AFlightBuiltAtTheConsoleDuringTheQuitFadeTakesNothingOver) {
    click("Quit");
    {
        testing::CaptureStdout quiet;
        game.runScript("Meteorflight");
    }
    nextFrame();
    nextFrame();
    EXPECT_TRUE(current<MainMenuState>());
    fadeFor(0.25f);
    EXPECT_TRUE(game.quitting);
}

// The title music as the mixer would play it: it ends when told, and counts its starts.
class CountingMusic : public Music {
public:
    explicit CountingMusic(bool loaded) : Music("none.ogg") {
        // Never handed to the mixer: the counting calls replace every use of it.
        static char piece;
        if (loaded) stream = reinterpret_cast<_Mix_Music*>(&piece);
    }
    bool isPlaying() override { return playing; }
    int32_t play(int32_t loops, float volume) override {
        plays.push_back({loops, volume});
        playing = true;
        return 0;
    }
    int32_t fadeOut(int32_t) override { return 0; }
    bool playing = false;
    std::vector<std::pair<int32_t, float>> plays;
};

TEST_F(MenuTest, OnlyTheTitleScreenStartsTheMusicAgainWhenItEnds) {
    auto owned = std::make_unique<CountingMusic>(true);
    CountingMusic& music = *owned;
    game.music = std::move(owned);
    game.updateState(1.0f / 64);
    game.updateState(1.0f / 64);
    EXPECT_EQ(music.plays, (std::vector<std::pair<int32_t, float>>{{0, 1.0f}}));
    music.playing = false;
    game.updateState(1.0f / 64);
    EXPECT_EQ(music.plays.size(), 2u);
    click("Credits");
    nextFrame();
    music.playing = false;
    game.updateState(1.0f / 64);
    EXPECT_EQ(music.plays.size(), 2u);
}

// Without an audio device (or with `nomusic`) there is no piece: nothing is asked of the mixer
// and nothing is printed, frame after frame.
TEST_F(MenuTest, WithoutMusicTheTitleAsksNothingOfTheMixer) {
    auto owned = std::make_unique<CountingMusic>(false);
    CountingMusic& music = *owned;
    game.music = std::move(owned);
    testing::CaptureStdout out;
    for (int i = 0; i < 10; ++i) game.updateState(1.0f / 64);
    EXPECT_TRUE(music.plays.empty());
    EXPECT_EQ(out.take(), "");
}

// A screen that is gone never receives its fade's completion.
TEST_F(MenuTest, AFadeOutlivingItsScreenDoesNothing) {
    click("Quit");
    game.state = std::make_unique<State>();
    game.state->init(game);
    fadeFor(0.5f);
    EXPECT_FALSE(game.quitting);
}

}  // namespace
}  // namespace zelmora
