// The instrument panel drawn for real under the test display over a grey picture: the panel at
// the bottom centre at its scale, each instrument's marks where its reading puts them (found as
// the pixels that change when that one instrument is drawn over the bare panel), the g meter in
// the top right, and everything but the g meter gone in full tunnel vision. The whole panel is
// kept as "cockpit_panel.png".
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "flight/aero.h"
#include "flight/aircraft.h"
#include "flight/engine.h"
#include "framework/gui.h"
#include "framework/shaders.h"
#include "pilots/pilot_world.h"
#include "pilots/player.h"
#include "presentation/cockpit.h"
#include "presentation/viewGlobals.h"
#include "support/testWindow.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using namespace testing;

constexpr float background = 0.5f;

// The cockpit with only the named instruments drawn over the panel.
class SomeInstruments : public Cockpit {
public:
    std::set<std::string> shown;

    [[nodiscard]] bool on(const char* name) const { return shown.count(name) > 0; }
    void drawAirspeed(const Aircraft& a, float x, float y) override { if (on("airspeed")) Cockpit::drawAirspeed(a, x, y); }
    void drawAltimeter(const Aircraft& a, float x, float y) override { if (on("altimeter")) Cockpit::drawAltimeter(a, x, y); }
    void drawAileronMarker(const Aircraft& a, float x, float y) override { if (on("aileron")) Cockpit::drawAileronMarker(a, x, y); }
    void drawRudderMarker(const Aircraft& a, float x, float y) override { if (on("rudder")) Cockpit::drawRudderMarker(a, x, y); }
    void drawElevatorBar(const Aircraft& a, float x, float y) override { if (on("elevator")) Cockpit::drawElevatorBar(a, x, y); }
    void drawThrottle(const Aircraft& a, float x, float y) override { if (on("throttle")) Cockpit::drawThrottle(a, x, y); }
    void drawAttitude(const Aircraft& a, float x, float y) override { if (on("attitude")) Cockpit::drawAttitude(a, x, y); }
};

int difference(Pixel a, Pixel b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// The box of pixels that differ by more than `threshold` between two pictures.
PixelBox changed(const Pixels& a, const Pixels& b, int threshold) {
    PixelBox box{a.width, a.height, -1, -1};
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x)
            if (difference(a.at(x, y), b.at(x, y)) > threshold) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.bottom = std::min(box.bottom, y);
                box.top = std::max(box.top, y);
            }
    return box;
}

bool isBackground(Pixel p) { return std::abs(p.r - 128) < 3 && std::abs(p.g - 128) < 3 && std::abs(p.b - 128) < 3; }
bool isDark(Pixel p) { return p.r < 60 && p.g < 60 && p.b < 60; }

class CockpitDrawing : public ::testing::Test {
protected:
    void SetUp() override { use(640, 400); }
    void TearDown() override { visibility = 1; }

    void use(int32_t width, int32_t height) {
        screen = openTestWindow(width, height);
        initGui(screen);
        loadViewFonts();
        // Pixels per panel unit, and the panel's origin: the middle, a fifth of the way up.
        scale = panelScale(static_cast<float>(height), guiWideness);
        originX = static_cast<float>(width / 2);
        originY = 0.2f * static_cast<float>(height);
    }

    Pixels frame(Cockpit& cockpit) {
        clearTestWindow(background);
        cockpit.draw(player, screen);
        EXPECT_EQ(takeGlError(), 0u);
        return Pixels::readBack(screen);
    }

    // The changes one instrument makes over the bare panel.
    PixelBox marksOf(const std::string& instrument, int threshold = 30) {
        SomeInstruments bare, one;
        one.shown = {instrument};
        return changed(frame(bare), frame(one), threshold);
    }

    // A box given in panel units, as window pixels, checked within `slack` pixels.
    void expectPanelBox(const PixelBox& got, float left, float bottom, float right, float top, float slack = 2) {
        ASSERT_FALSE(got.empty());
        EXPECT_NEAR(got.left, originX + left * scale, slack);
        EXPECT_NEAR(got.right, originX + right * scale, slack);
        EXPECT_NEAR(got.bottom, originY + bottom * scale, slack);
        EXPECT_NEAR(got.top, originY + top * scale, slack);
    }

    Aircraft& flying() {
        aircraft = world.fighter(1, {0, 0, 0}, {-1, 0, 0}, 0, 0);
        aircraft->gLoad = 1;
        player.setAircraft(aircraft);
        return *aircraft;
    }

    PilotWorld world;
    Player player;
    Screen screen;
    Aircraft* aircraft = nullptr;
    float scale = 0, originX = 0, originY = 0;
};

TEST_F(CockpitDrawing, PanelSitsAtTheBottomCentreLargerOnAWideScreen) {
    flying();
    struct Case {
        int32_t width, height;
        float unit;
    };
    for (Case c : {Case{640, 400, 0.7f}, Case{480, 360, 0.63f * 360 / 400}}) {
        SCOPED_TRACE(c.width);
        use(c.width, c.height);
        EXPECT_FLOAT_EQ(scale, c.unit);
        SomeInstruments bare;
        const Pixels pixels = frame(bare);
        // The picture is 445 by 154 with its origin 222.5 from the left and 91 from the bottom.
        expectPanelBox(boxOf(pixels, [](Pixel p) { return !isBackground(p); }), -222.5f, -91, 222.5f, 63);
    }
}

// Drawn in parts, the opaque ones without blending, the panel looks as one blended quad of the
// whole picture does, over a background that shows through its rim.
TEST_F(CockpitDrawing, PanelDrawnInPartsLooksAsTheWholePictureBlended) {
    flying();
    for (const auto& [width, height] : {std::pair{640, 400}, std::pair{1280, 800}}) {
        SCOPED_TRACE(width);
        use(width, height);
        SomeInstruments bare;
        const Pixels parts = frame(bare);
        clearTestWindow(background);
        screen.setOrtho(guiScreen);
        useNoShader();
        glEnable(GL_BLEND);
        glPushMatrix();
        glTranslatef(originX, originY, 0);
        glScalef(scale, scale, scale);
        glColor4f(1, 1, 1, 1);
        bare.panel.draw(0, 0, 1);
        glPopMatrix();
        const Pixels whole = Pixels::readBack(screen);
        int differing = 0, most = 0;
        for (size_t i = 0; i < whole.data.size(); ++i) {
            const int d = difference(whole.data[i], parts.data[i]);
            differing += d > 0;
            most = std::max(most, d);
        }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(most, 0);
    }
}

int differingPixels(const Pixels& a, const Pixels& b) {
    int differing = 0;
    for (size_t i = 0; i < a.data.size(); ++i) differing += difference(a.data[i], b.data[i]) > 0;
    return differing;
}

// The panel's opaque cross is filtered once and kept as the window shows it: a later frame looks
// as the first, and after the GUI space changes shape the panel looks as a new cockpit draws it
// there, not as the kept picture was.
TEST_F(CockpitDrawing, KeptPanelLooksAsOneDrawnAfreshAlsoAfterTheGuiChanges) {
    flying();
    SomeInstruments kept;
    const Pixels first = frame(kept);
    EXPECT_EQ(differingPixels(frame(kept), first), 0);
    Screen squarer;
    squarer.set(480, 360, 0);
    initGui(squarer);
    const Pixels later = frame(kept);
    SomeInstruments fresh;
    EXPECT_EQ(differingPixels(later, frame(fresh)), 0);
    // The panel did move: a stale picture would have shown.
    EXPECT_GT(differingPixels(later, first), 1000);
}

TEST_F(CockpitDrawing, EachInstrumentMarksItsReading) {
    Aircraft& a = flying();
    struct Case {
        const char* instrument;
        std::function<void()> set;
        float left, bottom, right, top;  // panel units
    };
    const Case cases[] = {
        {"airspeed", [&] { a.setSpeed(0); }, -161.5f, -50, -158.5f, -6},
        {"airspeed", [&] { a.setSpeed(320 / knotsPerMetrePerSecond); }, -154, -1.5f, -110, 1.5f},
        // Long hand pointing right, short hand nearly up (81 degrees).
        {"altimeter", [&] { a.setPosition({0, 250, 0}); }, 159, -1.5f, 210, 29.9f},
        {"aileron", [&] { a.aero->controls[3] = 20; }, 15, -92, 25, -82},
        {"rudder", [&] { a.aero->controls[1] = -30; }, -33, -78, -27, -73},
        // The bar from the centre down to -40, its bow tie 12 wide and 6 high at the end.
        {"elevator", [&] { a.aero->controls[0] = -40; }, 71, -43, 83, 0},
        {"elevator", [&] { a.aero->controls[0] = 10; }, 71, 0, 83, 13},
        // The bar up to half, the lever's pointer at full.
        {"throttle",
         [&] {
             a.engine->throttle = 0.5f;
             a.engine->targetThrottle = 1;
         },
         -85, -51, -70, 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instrument);
        a.setPosition({0, 0, 0});
        a.setSpeed(0);
        a.aero->controls = {0, 0, 0, 0};
        a.engine->throttle = a.engine->targetThrottle = 0;
        c.set();
        expectPanelBox(marksOf(c.instrument), c.left, c.bottom, c.right, c.top);
    }
}

TEST_F(CockpitDrawing, ElevatorBarIsRedNearFullDeflection) {
    Aircraft& a = flying();
    SomeInstruments elevator;
    elevator.shown = {"elevator"};
    // The middle of the bar, clear of the bow tie.
    const int32_t x = int32_t(originX + 77 * scale);
    for (float e : {-20.0f, -50.0f}) {
        SCOPED_TRACE(e);
        a.aero->controls[0] = e;
        const Pixel p = frame(elevator).at(x, int32_t(originY + e / 2 * scale));
        if (e == -20) {
            EXPECT_NEAR(p.r, p.g, 4);
        } else {
            EXPECT_GT(p.r, 200);
            EXPECT_LT(p.g, 60);
        }
    }
}

TEST_F(CockpitDrawing, AttitudeHorizonTurnsWithTheBankAndSinksWithTheNose) {
    Aircraft& a = flying();
    struct Case {
        const char* what;
        vector forward, up;
        float left, bottom, right, top;
    };
    const float p = 1.1f * std::sin(0.3f), v = -47 * p, w = 47 * std::sqrt(1 - p * p);
    const Case cases[] = {
        // The horizon bar across the middle, the bank index below it.
        {"level", {-1, 0, 0}, {0, 1, 0}, -47, -47, 47, 1.5f},
        // Right wing up: the dial turns clockwise, the bar stands upright and the index goes left.
        {"banked left 90 degrees", {-1, 0, 0}, {0, 0, 1}, -47, -47, 1.5f, 47},
        {"nose up", {-std::cos(0.3f), std::sin(0.3f), 0}, {std::sin(0.3f), std::cos(0.3f), 0}, -w, -47, w,
         v + 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a.setOrientation(c.forward, c.up);
        // The bar and the index are brighter than the shading of the ground.
        expectPanelBox(marksOf("attitude", 200), c.left, c.bottom, c.right, c.top, 2.5f);
    }
    a.setOrientation({-1, 0, 0}, {0, 0, 1});
    EXPECT_NEAR(a.bankAngle(), pi / 2, 1e-4f);
}

TEST_F(CockpitDrawing, GMeterInTheTopRightOnlyForHighLoads) {
    Aircraft& a = flying();
    SomeInstruments bare;
    const PixelBox topRight{screen.width / 2, screen.height / 2, screen.width - 1, screen.height - 1};
    a.gLoad = 3.5f;
    EXPECT_TRUE(boxWithin(frame(bare), topRight, isDark).empty());
    a.gLoad = 6.2f;
    const PixelBox text = boxWithin(frame(bare), topRight, isDark);
    ASSERT_FALSE(text.empty());
    // Right-aligned 15 units in from the right edge, 30 units below the top (a unit is a pixel here).
    EXPECT_NEAR(text.right, screen.width - 15, 3);
    EXPECT_LT(text.top, screen.height - 30);
    EXPECT_GT(text.top, screen.height - 30 - 20);
}

TEST_F(CockpitDrawing, FullTunnelVisionHidesTheInstrumentsButNotTheGMeter) {
    Aircraft& a = flying();
    a.gLoad = 7;
    a.setSpeed(100);
    a.aero->controls = {-40, 10, 0, 20};
    Cockpit cockpit;
    visibility = 0;
    const Pixels pixels = frame(cockpit);
    const PixelBox bottomHalf{0, 0, screen.width - 1, screen.height / 2};
    EXPECT_TRUE(boxWithin(pixels, bottomHalf, [](Pixel p) { return !isBackground(p); }).empty());
    EXPECT_FALSE(boxOf(pixels, isDark).empty());
}

TEST_F(CockpitDrawing, WholePanelInFlight) {
    Aircraft& a = flying();
    a.setPosition({0, 1250, 0});
    a.setOrientation({-std::cos(0.2f), std::sin(0.2f), 0}, {0, 0.35f, 1});
    a.setSpeed(200 / knotsPerMetrePerSecond);
    a.aero->controls = {-35, -8, 0, 15};
    a.engine->throttle = 0.6f;
    a.engine->targetThrottle = 0.9f;
    a.gLoad = 6.4f;
    Cockpit cockpit;
    clearTestWindow(0.35f);
    cockpit.draw(player, screen);
    const Pixels pixels = keepPicture(screen, "cockpit_panel.png");
    EXPECT_EQ(takeGlError(), 0u);
    // The elevator bar shows red past half deflection.
    const Pixel bar = pixels.at(int32_t(originX + 77 * scale), int32_t(originY - 17 * scale));
    EXPECT_GT(bar.r, bar.g + 40);
}

}  // namespace
}  // namespace zelmora
