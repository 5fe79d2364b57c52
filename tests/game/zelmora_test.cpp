#include "game/zelmora.h"

#include <gtest/gtest.h>

#include "framework/button.h"
#include "framework/camera.h"
#include "framework/entity.h"
#include "framework/font.h"
#include "framework/globals.h"
#include "framework/gui.h"
#include "framework/input.h"
#include "framework/log.h"
#include "framework/shaders.h"
#include "framework/sound.h"
#include "game/menuStates.h"
#include "game/briefingStates.h"
#include "game/missions.h"
#include "presentation/effects.h"
#include "support/testing.h"

namespace zelmora {
namespace {

// A screen that writes what happens to it into a shared journal.
class Probe : public State {
public:
    Probe(std::string name, std::vector<std::string>& journal)
        : name(std::move(name)), journal(journal) {}
    ~Probe() override { journal.push_back(name + " destroyed"); }
    void setup() override {
        State::setup();
        journal.push_back(name + " setup");
        if (onSetup) onSetup(*this);
    }
    void update(float t) override {
        journal.push_back(name + " update " + toString(t));
        if (onUpdate) onUpdate(*this);
    }
    std::string name;
    std::vector<std::string>& journal;
    std::function<void(Probe&)> onSetup;
    std::function<void(Probe&)> onUpdate;
};

class ZelmoraTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::CaptureStdout quiet;
        game.init(Screen());
    }
    std::unique_ptr<Probe> probe(const std::string& name) {
        return std::make_unique<Probe>(name, journal);
    }
    void start(std::unique_ptr<Probe> first) {
        game.state = std::move(first);
        game.state->init(game);
        journal.clear();
    }
    std::vector<std::string> journal;
    Zelmora game;
};

TEST(ZelmoraInit, ResetsMessengersLoadsTheViewsShadersAndStartsTheTitleScreen) {
    testing::TempDir dir;
    dir.linkViewData();
    shutdownShaders();
    openLog();
    Zelmora game;
    {
        testing::CaptureStdout quiet;
        game.init(Screen());
    }
    closeLog();
    shutdownShaders();
    shutdownFonts();
    // The scene's own start-up (its environment) logs in between; then the title screen's fly-by
    // clears the level and runs its script, which this directory lacks.
    const std::string log = dir.read("log.txt");
    EXPECT_EQ(log.rfind("Messengers reset\r\n", 0), 0u) << log;
    EXPECT_NE(log.find("Loading shader island...\r\nLoading shader aircraft...\r\n"
                       "Loading shader post...\r\nLoading shader sky...\r\nLoading shader picture...\r\n"
                       "Loading shader speckles...\r\n"
                       "Loading shader effect...\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Error, could not find script scripts/intro.txt\r\n"), std::string::npos) << log;
    ASSERT_NE(dynamic_cast<MainMenuState*>(game.state.get()), nullptr);
    EXPECT_EQ(game.state->game, &game);
    EXPECT_FLOAT_EQ(game.stepSize, 0.01f);
}

TEST_F(ZelmoraTest, SuccessorTakesOverAtTheNextFrameAndIsUpdatedAFrameLater) {
    auto a = probe("a");
    a->onUpdate = [this](Probe& self) { self.next = probe("b"); };
    start(std::move(a));
    game.updateState(0.01f);
    EXPECT_EQ(journal, (std::vector<std::string>{"a update 0.01"}));
    game.updateState(0.02f);
    EXPECT_EQ(journal, (std::vector<std::string>{"a update 0.01", "a destroyed", "b setup"}));
    game.updateState(0.03f);
    EXPECT_EQ(journal.back(), "b update 0.03");
    EXPECT_EQ(game.state->game, &game);
}

TEST_F(ZelmoraTest, SuccessorNamedDuringSetupReplacesItWithoutAnUpdate) {
    auto a = probe("a");
    a->onUpdate = [this](Probe& self) {
        auto b = probe("b");
        b->onSetup = [this](Probe& me) { me.next = probe("c"); };
        self.next = std::move(b);
    };
    start(std::move(a));
    game.updateState(0);
    game.updateState(0);
    game.updateState(0);
    game.updateState(0);
    EXPECT_EQ(journal, (std::vector<std::string>{"a update 0", "a destroyed", "b setup",
                                                 "b destroyed", "c setup", "c update 0"}));
}

TEST_F(ZelmoraTest, LastSuccessorStoredWins) {
    auto a = probe("a");
    a->onUpdate = [this](Probe& self) {
        self.next = probe("b");
        self.next = probe("c");
    };
    start(std::move(a));
    game.updateState(0);
    game.updateState(0);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"a update 0", "b destroyed", "a destroyed", "c setup"}));
}

// Scripts run through a small command table: `say` prints its word, `run` runs a script, and
// `then` runs a script and afterwards prints its own second word and number, read again after
// the inner run, and whether it still runs in the same game.
class ScriptTest : public ZelmoraTest {
protected:
    void SetUp() override {
        dir.linkViewData();
        ZelmoraTest::SetUp();
        game.commands = {
            {"say", "s", [](const CommandContext& c) { printLine("said " + c.commandArgs.strings.at(0)); }},
            {"run", "s", [](const CommandContext& c) { zelmoraOf(c).runScript(c.commandArgs.strings.at(0)); }},
            {"then", "ssi",
             [this](const CommandContext& c) {
                 std::string before = c.commandArgs.strings.at(1);
                 zelmoraOf(c).runScript(c.commandArgs.strings.at(0));
                 printLine("then " + c.commandArgs.strings.at(1) + " " + before + " " +
                           toString(c.commandArgs.ints.at(0)) + (&c.commandGame == &game ? " here" : " elsewhere"));
             }},
        };
        openLog();
    }
    // The log of running the script, line ends included.
    std::string run(const std::string& name) {
        {
            testing::CaptureStdout quiet;
            game.runScript(name);
        }
        closeLog();
        std::string log = dir.read("log.txt");
        openLog();
        return log;
    }
    testing::TempDir dir;
};

TEST_F(ScriptTest, MissingScript) {
    testing::CaptureStdout out;
    game.runScript("nothing");
    EXPECT_EQ(out.take(),
              "Error, file not found: scripts/nothing.txt\n"
              "Error, could not find script scripts/nothing.txt\r\n");
}

TEST_F(ScriptTest, Cases) {
    struct Case {
        const char* text;
        const char* log;
    };
    const Case cases[] = {
        {"", "Running script s\r\n"},
        {"\n\n", "Running script s\r\n"},
        {"say a\r\n\r\nsay b", "Running script s\r\n- say a\r\nsaid a\r\n- say b\r\nsaid b\r\n"},
        {"   \n", "Running script s\r\n-    \r\n"},
        {"# say a\n", "Running script s\r\n- # say a\r\n"},
        {"say a # not b", "Running script s\r\n- say a # not b\r\nsaid a\r\n"},
        {"fly away\nsay on",
         "Running script s\r\n- fly away\r\nCommand 'fly' not understood\r\n- say on\r\nsaid "
         "on\r\n"},
        {"say",
         "Running script s\r\n- say\r\nCommand not understood. Possible syntax:\r\nsay "
         "<string>\r\n"},
    };
    for (const Case& c : cases) {
        dir.write("scripts/s.txt", c.text);
        EXPECT_EQ(run("s"), c.log) << c.text;
    }
}

TEST_F(ScriptTest, NestedScriptRunsCompletelyBeforeTheNextLine) {
    dir.write("scripts/outer.txt", "say one\nrun inner\nsay three\n");
    dir.write("scripts/inner.txt", "say two\n");
    EXPECT_EQ(run("outer"),
              "Running script outer\r\n- say one\r\nsaid one\r\n- run inner\r\n"
              "Running script inner\r\n- say two\r\nsaid two\r\n- say three\r\nsaid three\r\n");
}

TEST_F(ScriptTest, HandlerKeepsItsArgumentsAcrossANestedScript) {
    dir.write("scripts/outer.txt", "then inner mine 1\nsay last\n");
    // The inner script's own lines parse other arguments of every kind, one of them nested again.
    dir.write("scripts/inner.txt", "say theirs\nthen deepest deep 2\n");
    dir.write("scripts/deepest.txt", "say bottom\n");
    EXPECT_EQ(run("outer"),
              "Running script outer\r\n- then inner mine 1\r\nRunning script inner\r\n"
              "- say theirs\r\nsaid theirs\r\n- then deepest deep 2\r\nRunning script deepest\r\n"
              "- say bottom\r\nsaid bottom\r\nthen deep deep 2 here\r\n"
              "then mine mine 1 here\r\n- say last\r\nsaid last\r\n");
}

TEST_F(ScriptTest, SelfRunningScriptStopsAtSixteenDeep) {
    dir.write("scripts/loop.txt", "run loop\n");
    std::string expected;
    for (int i = 0; i < 16; ++i) expected += "Running script loop\r\n- run loop\r\n";
    expected += "Error, scripts nested too deeply to run scripts/loop.txt\r\n";
    EXPECT_EQ(run("loop"), expected);
    // Nothing is left counted: the same script runs in full again.
    EXPECT_EQ(run("loop"), expected);
}

// Three lines that each run the script again stay within the depth limit but would fan out to
// 3^16 runs: the whole tree of one run gets one budget of lines, and says so once when it is
// spent. The next run starts with a full budget.
TEST_F(ScriptTest, FanningOutScriptStopsAtTheLineBudget) {
    dir.write("scripts/fork3.txt", "run fork3\nrun fork3\nrun fork3\n");
    const std::string stopped =
        "Error, script fork3 stopped: one script run, with the scripts it runs, may run 10000 "
        "lines at most\r\n";
    for (int pass = 0; pass < 2; ++pass) {
        const std::string log = run("fork3");
        size_t echoed = 0;
        for (size_t at = log.find("- run fork3"); at != std::string::npos;
             at = log.find("- run fork3", at + 1))
            ++echoed;
        EXPECT_EQ(echoed, size_t(Zelmora::maxScriptLines));
        ASSERT_NE(log.find(stopped), std::string::npos);
        EXPECT_EQ(log.find(stopped), log.rfind(stopped));
        EXPECT_EQ(log.substr(log.size() - stopped.size()), stopped);
    }
}

// The quit flag stops a running script, the scripts it runs, and the scripts that ran it, at
// the next line.
TEST_F(ScriptTest, QuitStopsTheRunningScriptsAtTheirNextLine) {
    game.commands.push_back({"quit", "", [](const CommandContext& c) { zelmoraOf(c).quit(); }});
    dir.write("scripts/outer.txt", "run inner\nsay after\n");
    dir.write("scripts/inner.txt", "say before\nquit\nsay never\n");
    EXPECT_EQ(run("outer"),
              "Running script outer\r\n- run inner\r\nRunning script inner\r\n- say before\r\n"
              "said before\r\n- quit\r\n");
}

TEST_F(ScriptTest, ClearLevelTwiceIsHarmless) {
    int before = reclamationCount();
    {
        testing::CaptureStdout quiet;
        game.clearLevel();
        game.clearLevel();
    }
    closeLog();
    EXPECT_EQ(dir.read("log.txt"),
              "Clearing level...\r\nMessengers reset\r\n"
              "Clearing level...\r\nMessengers reset\r\n");
    EXPECT_EQ(reclamationCount(), before + 2);
}

TEST_F(ZelmoraTest, RunCommandSetsWhatHandlersRead) {
    CommandArgs args;
    args.ints = {7};
    Zelmora* seenGame = nullptr;
    std::vector<int32_t> seenInts;
    game.runCommand(
        [&](const CommandContext& c) {
            seenGame = &zelmoraOf(c);
            seenInts = c.commandArgs.ints;
        },
        args);
    EXPECT_EQ(seenGame, &game);
    EXPECT_EQ(seenInts, std::vector<int32_t>{7});
}

TEST_F(ZelmoraTest, PauseReclaimsOnlyOnChange) {
    int before = reclamationCount();
    game.pause();
    game.pause();
    EXPECT_EQ(reclamationCount(), before + 1);
    game.togglePause();
    game.togglePause();
    EXPECT_EQ(reclamationCount(), before + 3);
    EXPECT_TRUE(game.paused);
    game.unpause();
    game.unpause();
    EXPECT_EQ(reclamationCount(), before + 4);
}

// Counts its updates and the time they carried.
class CountingEntity : public Entity {
public:
    explicit CountingEntity(std::vector<float>& times) : times(times) { kind = "counter"; }
    void update(float t) override { times.push_back(t); }
    std::vector<float>& times;
};

// Counts the fixed physics steps the world calls back.
class SteppedZelmora : public Zelmora {
public:
    std::vector<float> steps;
    void physicsStep(float step) override { steps.push_back(step); }
};

TEST(ZelmoraWorld, InitPublishesThePhysicsWorld) {
    Zelmora game;
    {
        testing::CaptureStdout quiet;
        game.init(Screen());
    }
    ASSERT_NE(game.physics, nullptr);
    EXPECT_EQ(Globals::physics, game.physics);
    EXPECT_FLOAT_EQ(game.physics->stepSize, 0.01f);
    EXPECT_EQ(game.physics->specialKinds,
              (std::vector<std::string>{"explosion", "bullet", "rocket", "island"}));
    EXPECT_NE(findMission("patrol"), nullptr);
}

TEST(ZelmoraWorld, SimulateStepsInWholeStepsAndUpdatesEntities) {
    SteppedZelmora game;
    {
        testing::CaptureStdout quiet;
        game.init(Screen());
    }
    std::vector<float> times;
    Entity::registerEntity(std::make_unique<CountingEntity>(times));
    float t = game.simulate(0.025f);
    EXPECT_NEAR(t, 0.02f, 1e-6);
    EXPECT_EQ(game.steps.size(), 2u);
    // The remainder carries over: 0.005 + 0.005 makes one more step.
    EXPECT_NEAR(game.simulate(0.005f), 0.01f, 1e-6);
    // Paused: nothing is simulated, but entities still update, with 0.
    EXPECT_EQ(game.simulate(0.0f), 0.0f);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[0], 0.02f, 1e-6);
    EXPECT_NEAR(times[1], 0.01f, 1e-6);
    EXPECT_EQ(times[2], 0.0f);
}

TEST(ZelmoraWorld, ClearLevelRemovesEveryEntityAndIdsGoOnCounting) {
    Zelmora game;
    testing::CaptureStdout quiet;
    game.init(Screen());
    std::vector<float> times;
    auto* first = Entity::registerEntity(std::make_unique<CountingEntity>(times));
    int32_t firstId = first->id;
    Entity::registerEntity(std::make_unique<CountingEntity>(times));
    game.clearLevel();
    EXPECT_TRUE(Entity::entityRegistry().empty());
    EXPECT_EQ(Entity::registered(firstId), nullptr);
    auto* later = Entity::registerEntity(std::make_unique<CountingEntity>(times));
    EXPECT_EQ(later->id, firstId + 2);
}

// Looping sounds wait for their owners, but not past the level: only the view's new red-out
// tone plays on.
TEST_F(ZelmoraTest, ClearLevelEndsEverySound) {
    testing::CaptureStdout quiet;
    initSound(false);
    Camera camera;
    // The game opens over the title's fly-by, whose aircraft are heard: a level of their own.
    game.clearLevel();
    updateSounds(camera, 0.01f, false);
    playSound("wind", true);
    playSound("engine", true);
    updateSounds(camera, 0.01f, false);
    EXPECT_EQ(liveSoundCount(), 3u) << "the two and the level's red-out tone";
    game.clearLevel();
    updateSounds(camera, 0.01f, false);
    EXPECT_EQ(liveSoundCount(), 1u);
    auto tone = game.view->redoutTone.lock();
    ASSERT_NE(tone, nullptr);
    EXPECT_TRUE(tone->looping);
    EXPECT_EQ(tone->gain, 0.0f) << "silent until red-out";
    shutdownSound();
}

TEST_F(ZelmoraTest, StartMissionResetsItAndKeepsTheScreenUntilTheNextFrame) {
    Mission* patrol = findMission("patrol");
    ASSERT_NE(patrol, nullptr);
    patrol->score = 40;
    patrol->status = "success";
    State* screen = game.state.get();
    int before = reclamationCount();
    game.startMission("patrol");
    EXPECT_EQ(game.mission, patrol);
    EXPECT_EQ(patrol->score, 0.0f);
    EXPECT_EQ(patrol->status, "");
    EXPECT_EQ(game.state.get(), screen);
    EXPECT_EQ(reclamationCount(), before + 1);
}

TEST_F(ZelmoraTest, StartMissionWithAnUnknownNameOnlySaysSo) {
    game.startMission("patrol");
    // The mission's briefing is named the successor.
    const State* briefing = game.state->next.get();
    ASSERT_NE(dynamic_cast<const BriefingState*>(briefing), nullptr);
    testing::CaptureStdout out;
    game.startMission("picnic");
    EXPECT_EQ(out.take(), "No mission called picnic\r\n");
    EXPECT_EQ(game.mission, findMission("patrol"));
    EXPECT_EQ(game.state->next.get(), briefing);
}

}  // namespace
}  // namespace zelmora

namespace zelmora {
namespace {

// Guns, rockets and island contacts leave effect requests every frame; nothing may let them
// pile up over a long fight, nor keep one (with its island pointer) across a level clear.
TEST_F(ZelmoraTest, EffectRequestsDoNotOutliveTheirFrameOrTheLevel) {
    cannonFireQueue().push_back({});
    dustPuffQueue().push_back({});
    flameQueue().push_back({});
    game.updateView(0.01f);
    EXPECT_TRUE(cannonFireQueue().empty());
    EXPECT_TRUE(dustPuffQueue().empty());
    EXPECT_TRUE(flameQueue().empty());
    explosionQueue().push_back({});
    rocketExhaustQueue().push_back({});
    {
        testing::CaptureStdout quiet;
        game.clearLevel();
    }
    EXPECT_TRUE(explosionQueue().empty());
    EXPECT_TRUE(rocketExhaustQueue().empty());
}

}  // namespace
}  // namespace zelmora

namespace zelmora {
namespace {

// A screen's menu through the game's own real-time update, with the mouse set as the input
// module leaves it after a frame's events.
class ZelmoraClicks : public ZelmoraTest {
protected:
    void SetUp() override {
        ZelmoraTest::SetUp();
        Screen window;
        window.set(640, 400, 0);
        initGui(window);
        clicksEnabled = true;
    }
    void TearDown() override {
        leftButton = false;
        clicksEnabled = true;
        shutdownFonts();
    }
    // A button of the current screen that notes its click in the journal.
    std::shared_ptr<Button> addScreenButton(Probe& screen) {
        Font& font = *getFontAtPath((testing::runDir() / "fonts/PetitaMedium.ttf").string(), 32,
                                    128, 20);
        auto button = Button::create("Go", font, [&screen](const std::string& value) {
            screen.journal.push_back(screen.name + " clicked " + value);
            screen.next = std::make_unique<Probe>("next", screen.journal);
        }, "");
        game.view->gui->add(button, 100, 100);
        return button;
    }
    void frame(bool left) {
        mouseX = 105;
        mouseY = 105;
        leftButton = left;
        game.realTimeUpdate(1.0f / 32);
    }
};

TEST_F(ZelmoraClicks, AClickArrivesInTheRealTimeUpdateAndChangesScreenAtTheNextFrame) {
    start(probe("a"));
    addScreenButton(static_cast<Probe&>(*game.state));
    frame(true);
    for (int i = 0; i < 4; ++i) frame(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"a clicked Go"}));
    game.updateState(0);
    EXPECT_EQ(journal, (std::vector<std::string>{"a clicked Go", "a destroyed", "next setup"}));
    EXPECT_TRUE(game.view->gui->children.empty()) << "the old screen's overlays went with it";
}

TEST_F(ZelmoraClicks, AScreenThatIsGoneNeverReceivesItsPendingClick) {
    start(probe("a"));
    auto button = addScreenButton(static_cast<Probe&>(*game.state));
    frame(true);
    frame(false);
    ASSERT_TRUE(button->clickPending);
    // A key takes the player elsewhere while the click waits.
    game.state->next = probe("b");
    game.updateState(0);
    EXPECT_TRUE(clicksEnabled) << "the next screen's buttons answer";
    EXPECT_FALSE(button->clickPending);
    for (int i = 0; i < 6; ++i) frame(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"a destroyed", "b setup"}));
}

}  // namespace
}  // namespace zelmora
