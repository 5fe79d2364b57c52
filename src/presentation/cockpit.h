// The instrument panel over the bottom centre of the picture: airspeed, a two-handed altimeter,
// the aileron and rudder markers, the elevator bar that reddens near full deflection, the
// throttle with its lever, the attitude indicator; and the load factor in the top right corner
// when it is high or negative. The view draws it after the scene while the player has an
// aircraft and the overlays are shown; the instruments fade with the pilot's tunnel vision.
//
// Panel units: one unit is one pixel of the panel picture at its reference size, x to the right,
// y upward, (0, 0) at the picture's origin point.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/screen.h"
#include "framework/sprite.h"
#include "framework/utils.h"

namespace zelmora {

class Aircraft;
class Player;
class Texture;

inline constexpr float knotsPerMetrePerSecond = 1.94384449f;

// Degrees counter-clockwise from the panel's +x: 0 knots straight down (270), 100 knots at 220,
// 320 knots pointing right (0). The scale is stretched below 100 knots.
[[nodiscard]] float airspeedNeedleAngle(float knots);

// One turn of the long hand per 1000 m, of the short one per 10000 m; both straight up at 0 and
// turning clockwise as the height grows.
struct AltimeterHands {
    float longHand, shortHand;  // degrees, as airspeedNeedleAngle
};
[[nodiscard]] AltimeterHands altimeterHands(float height);

// White up to 25 units of elevator either way, turning red and more opaque towards 50.
[[nodiscard]] Colour elevatorBarColour(float elevator, float instrumentAlpha);

// "5G" for a load of 5.3, "-2G" for -2.3: the load truncated toward zero, shown only below -1 or
// above 4; empty otherwise, and for a load that is not a number.
[[nodiscard]] std::string gMeterText(float gLoad);

// Pixels per panel unit on a screen `height` pixels high: 0.63 per 400 at 4:3, 0.70 at 16:10
// and wider.
[[nodiscard]] float panelScale(float height, float wideness);

// Where the panel's origin lands on the GUI's screen, in its pixels, and its pixels per unit:
// the middle, a fifth of the way up.
struct PanelPlacement {
    float x, y, scale;
};
[[nodiscard]] PanelPlacement panelPlacement(const Screen& gui);

// The panel picture is opaque, with both neighbours of every filtered sample, except within
// this many texels of its edge and in squares this wide at its rounded corners.
inline constexpr float panelOpaqueEdge = 2;
inline constexpr float panelCornerSquare = 14;
// Where the panel, drawn at full opacity, hides everything under it: two rectangles of window
// pixels, a cross that leaves the rounded corners out (the column of its full height first,
// then the band of its full width), for a panel drawn over the GUI's screen `gui` stretched
// over `window`.
[[nodiscard]] std::array<ScreenRect, 2> panelOpaqueArea(const Screen& window, const Screen& gui);

// The attitude indicator's horizon bar at this pitch sine: from the dial's rim to `gap` from the
// centre on both sides, `height` above the centre (below when the nose is up). None once the
// horizon leaves the dial or comes too close to its edge to leave a bar.
inline constexpr float attitudeRadius = 47;
inline constexpr float horizonGap = 8;
struct HorizonBar {
    float halfWidth, height;
};
[[nodiscard]] std::optional<HorizonBar> horizonBar(float pitchSine);
// The top edge of the ground shading: the horizon's height, kept on the dial, so that the
// shading fills the dial in a dive and empties it in a climb rather than spilling past its rim.
[[nodiscard]] float groundShadingTop(float pitchSine);

class Cockpit {
public:
    // Makes the panel sprite: the picture is read at once, uploaded at its first draw.
    Cockpit();
    virtual ~Cockpit();
    Cockpit(const Cockpit&) = delete;
    Cockpit& operator=(const Cockpit&) = delete;
    // The panel's picture at the window's scale goes (shut-down only, the context current).
    void release();

    // Over the whole of `screen`, in GUI pixels; the player must have an aircraft.
    virtual void draw(const Player& player, const Screen& screen);
    // The panel picture, at the panel's place and scale already set.
    virtual void drawPanel();
    virtual void drawGMeter(const Aircraft& aircraft);
    // A pale bar from `inner` to `outer` along `angle` (degrees, counter-clockwise from +x).
    virtual void drawNeedle(float x, float y, float angle, float inner, float outer, float width);
    virtual void drawAirspeed(const Aircraft& aircraft, float x, float y);
    virtual void drawAltimeter(const Aircraft& aircraft, float x, float y);
    virtual void drawAileronMarker(const Aircraft& aircraft, float x, float y);
    virtual void drawRudderMarker(const Aircraft& aircraft, float x, float y);
    virtual void drawElevatorBar(const Aircraft& aircraft, float x, float y);
    virtual void drawThrottle(const Aircraft& aircraft, float x, float y);
    virtual void drawAttitude(const Aircraft& aircraft, float x, float y);

    Sprite panel;
    // The view's visibility (1 − tunnel vision), taken at the start of every draw.
    float instrumentAlpha = 1;

private:
    // The window drawn over, taken at the start of every draw.
    Screen window;
    // The opaque cross as it lands on the window, filtered from the panel picture once for the
    // window and GUI sizes it was made at: null until the first draw at full opacity, and
    // while the driver has no off-screen targets.
    [[nodiscard]] Texture* panelPictureForWindow(const std::vector<Sprite::Part>& opaque);
    void drawOpaqueParts(const std::vector<Sprite::Part>& opaque);
    std::unique_ptr<Texture> panelPicture;
    Screen panelPictureWindow, panelPictureGui;
    // The window pixel the picture's first texel shows: it holds only the cross's box.
    int32_t panelPictureLeft = 0, panelPictureBottom = 0;
    bool noPanelPicture = false;
};

}  // namespace zelmora
