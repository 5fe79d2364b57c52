#include "presentation/cockpit.h"

#include <GL/glew.h>

#include <cmath>
#include <vector>

#include "flight/aero.h"
#include "flight/aircraft.h"
#include "flight/engine.h"
#include "framework/font.h"
#include "framework/gui.h"
#include "framework/renderToTexture.h"
#include "framework/screen.h"
#include "framework/shaders.h"
#include "framework/texture.h"
#include "pilots/player.h"
#include "presentation/viewGlobals.h"

namespace zelmora {

namespace {

// Where each instrument sits on the panel picture, in panel units.
struct PanelPoint {
    float x, y;
};
constexpr PanelPoint airspeedAt{-160, 0};
constexpr PanelPoint altimeterAt{160, 0};
constexpr PanelPoint controlStripAt{0, -82};
constexpr PanelPoint elevatorAt{77, 0};
constexpr PanelPoint throttleAt{-77, 0};
constexpr PanelPoint attitudeAt{0, 0};

// The picture's rectangle and the origin the panel units count from.
constexpr float panelRight = 445, panelBottom = 154;
constexpr float panelOriginX = 222.5f, panelOriginY = 91;

// The loads the meter shows stay well inside an int whatever the physics hands it.
constexpr float largestShownLoad = 999;

void vertex(float x, float y) { glVertex2f(x, y); }

void triangle(PanelPoint a, PanelPoint b, PanelPoint c) {
    glBegin(GL_TRIANGLES);
    for (PanelPoint p : {a, b, c}) vertex(p.x, p.y);
    glEnd();
}

void quad(PanelPoint a, PanelPoint b, PanelPoint c, PanelPoint d) {
    glBegin(GL_QUADS);
    for (PanelPoint p : {a, b, c, d}) vertex(p.x, p.y);
    glEnd();
}

}  // namespace

float airspeedNeedleAngle(float knots) {
    return knots < 100 ? 270 - knots * knots / 200 : 270 - (knots - 50);
}

AltimeterHands altimeterHands(float height) {
    return {90 - height * 360 / 1000, 90 - height * 360 / 10000};
}

Colour elevatorBarColour(float elevator, float instrumentAlpha) {
    const float r = clamp(std::fabs(elevator) - 25, 0, 25) / 25;
    return {1, 1 - r, 1 - r, (0.5f * r + 0.4f) * instrumentAlpha};
}

std::string gMeterText(float gLoad) {
    if (!std::isfinite(gLoad)) return "";
    const int g = static_cast<int>(clamp(gLoad, -largestShownLoad, largestShownLoad));
    if (g >= -1 && g <= 4) return "";
    return std::to_string(g) + "G";
}

float panelScale(float height, float wideness) { return (0.07f * wideness + 0.63f) * height / 400; }

PanelPlacement panelPlacement(const Screen& gui) {
    const float height = static_cast<float>(gui.height);
    return {static_cast<float>(gui.width / 2), 0.2f * height, panelScale(height, gui.wideness)};
}

std::array<ScreenRect, 2> panelOpaqueArea(const Screen& window, const Screen& gui) {
    const PanelPlacement at = panelPlacement(gui);
    const float toX = static_cast<float>(window.width) / static_cast<float>(gui.width);
    const float toY = static_cast<float>(window.height) / static_cast<float>(gui.height);
    // The picture's rectangle less `across` texels at its sides and `upDown` at its top and
    // bottom, as window pixels (its lower row lands lowest).
    const auto rect = [&](float across, float upDown) {
        return ScreenRect{(at.x + (across - panelOriginX) * at.scale) * toX,
                          (at.y + (upDown - panelOriginY) * at.scale) * toY,
                          (at.x + (panelRight - across - panelOriginX) * at.scale) * toX,
                          (at.y + (panelBottom - upDown - panelOriginY) * at.scale) * toY};
    };
    return {rect(panelCornerSquare, panelOpaqueEdge), rect(panelOpaqueEdge, panelCornerSquare)};
}

std::optional<HorizonBar> horizonBar(float pitchSine) {
    const float p = 1.1f * pitchSine;
    if (!(std::fabs(p) < 1)) return std::nullopt;
    const float w = attitudeRadius * std::sqrt(1 - p * p);
    if (w <= horizonGap) return std::nullopt;
    return HorizonBar{w, -attitudeRadius * p};
}

float groundShadingTop(float pitchSine) { return -attitudeRadius * clamp(1.1f * pitchSine, -1, 1); }

Cockpit::Cockpit()
    : panel("instruments.png", 0, 0, panelRight, panelBottom, panelOriginX, panelOriginY) {}

Cockpit::~Cockpit() = default;

void Cockpit::release() {
    if (panelPicture) panelPicture->release();
    panelPicture.reset();
}

void Cockpit::draw(const Player& player, const Screen& screen) {
    const Aircraft* aircraft = player.aircraft();
    if (!aircraft) return;
    screen.setOrtho(guiScreen);
    useNoShader();
    instrumentAlpha = visibility;
    window = screen;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    const PanelPlacement at = panelPlacement(guiScreen);
    glPushMatrix();
    glTranslatef(at.x, at.y, 0);
    glScalef(at.scale, at.scale, at.scale);
    drawPanel();
    drawAirspeed(*aircraft, airspeedAt.x, airspeedAt.y);
    drawAltimeter(*aircraft, altimeterAt.x, altimeterAt.y);
    drawAileronMarker(*aircraft, controlStripAt.x, controlStripAt.y);
    drawRudderMarker(*aircraft, controlStripAt.x, controlStripAt.y);
    drawElevatorBar(*aircraft, elevatorAt.x, elevatorAt.y);
    drawThrottle(*aircraft, throttleAt.x, throttleAt.y);
    drawAttitude(*aircraft, attitudeAt.x, attitudeAt.y);
    glPopMatrix();
    drawGMeter(*aircraft);
}

void Cockpit::drawPanel() {
    glColor4f(1, 1, 1, instrumentAlpha);
    // Fading with tunnel vision the whole panel is blended.
    if (instrumentAlpha < 1) {
        panel.draw(0, 0, 1);
        return;
    }
    // At full opacity the texels are drawn as they are, by a program that only fetches them,
    // which the software renderer draws much faster than the fixed pipeline's texturing. Its
    // opaque cross replaces what lies under it (the world is not even drawn there), so it goes
    // without blending: only the rim and the rounded corners are blended.
    constexpr float e = panelOpaqueEdge, c = panelCornerSquare, r = panelRight, b = panelBottom;
    static const std::vector<Sprite::Part> opaque{{e, c, r - e, b - c}, {c, e, r - c, c}, {c, b - c, r - c, b - e}};
    static const std::vector<Sprite::Part> rim{{0, 0, c, c},         {c, 0, r - c, e},         {r - c, 0, r, c},
                                               {0, c, e, b - c},     {r - e, c, r, b - c},     {0, b - c, c, b},
                                               {c, b - e, r - c, b}, {r - c, b - c, r, b}};
    getShader("picture")->use();
    glDisable(GL_BLEND);
    drawOpaqueParts(opaque);
    glEnable(GL_BLEND);
    panel.drawParts(rim, 0, 0, 1);
    useNoShader();
}

Texture* Cockpit::panelPictureForWindow(const std::vector<Sprite::Part>& opaque) {
    if (noPanelPicture) return nullptr;
    if (panelPicture && panelPictureWindow.width == window.width && panelPictureWindow.height == window.height &&
        panelPictureGui.width == guiScreen.width && panelPictureGui.height == guiScreen.height)
        return panelPicture.get();
    release();
    RTTHandler target(window, false);
    if (!target.available) {
        target.release();
        noPanelPicture = true;
        return nullptr;
    }
    // Under the same projection, at the same size: every pixel is filtered from the same
    // texels with the same weights as on the window.
    target.begin();
    panel.drawParts(opaque, 0, 0, 1);
    // Read back into a texture of its own: the software renderer finishes whatever it is
    // drawing before every frame's first draw from a texture that an off-screen target draws
    // into, which here would be once a frame for nothing.
    TextureImage image;
    image.width = image.imageWidth = target.textureWidth;
    image.height = image.imageHeight = target.textureHeight;
    image.components = 4;
    image.order = PixelOrder::bgra;
    image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
    glReadPixels(0, 0, image.width, image.height, GL_BGRA, GL_UNSIGNED_BYTE, image.pixels.data());
    target.end(window);
    target.release();
    panelPicture = std::make_unique<Texture>();
    panelPicture->setImage(std::move(image), {});
    // Each window pixel reads back its own texel.
    panelPicture->bind();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    panelPictureWindow = window;
    panelPictureGui = guiScreen;
    return panelPicture.get();
}

void Cockpit::drawOpaqueParts(const std::vector<Sprite::Part>& opaque) {
    // The cross does not change from frame to frame: filtered once into a picture of the
    // window's pixels, it is then laid texel for texel, which the software renderer copies.
    // The same quads cover the same pixels.
    Texture* picture = panelPictureForWindow(opaque);
    if (!picture) {
        panel.drawParts(opaque, 0, 0, 1);
        return;
    }
    const PanelPlacement at = panelPlacement(guiScreen);
    const float toS = static_cast<float>(window.width) / static_cast<float>(guiScreen.width) /
                      static_cast<float>(picture->width);
    const float toT = static_cast<float>(window.height) / static_cast<float>(guiScreen.height) /
                      static_cast<float>(picture->height);
    picture->bind();
    glBegin(GL_QUADS);
    for (const Sprite::Part& part : opaque) {
        for (const SpriteCorner2D& c : panel.partCorners(part, 0, 0, 1)) {
            glTexCoord2f((at.x + c.x * at.scale) * toS, (at.y + c.y * at.scale) * toT);
            vertex(c.x, c.y);
        }
    }
    glEnd();
}

void Cockpit::drawGMeter(const Aircraft& aircraft) {
    const std::string text = gMeterText(aircraft.gLoad);
    if (text.empty() || !textFont) return;
    // The warning stays legible through tunnel vision: it is what tells the pilot why.
    glColor4f(0, 0, 0, 0.9f);
    const float x = static_cast<float>(toPixels(guiFullRight - 15));
    const float y = static_cast<float>(guiScreen.height - toPixels(guiTop + 30)) - textFont->lineHeight;
    textFont->drawRightAligned(x, y, text);
}

void Cockpit::drawNeedle(float x, float y, float angle, float inner, float outer, float width) {
    glPushMatrix();
    glTranslatef(x, y, 0);
    glRotatef(angle, 0, 0, 1);
    glColor4f(1, 1, 1, 0.4f * instrumentAlpha);
    quad({inner, width / 2}, {outer, width / 2}, {outer, -width / 2}, {inner, -width / 2});
    glPopMatrix();
}

void Cockpit::drawAirspeed(const Aircraft& aircraft, float x, float y) {
    drawNeedle(x, y, airspeedNeedleAngle(aircraft.forwardSpeed() * knotsPerMetrePerSecond), 6, 50, 3);
}

void Cockpit::drawAltimeter(const Aircraft& aircraft, float x, float y) {
    const AltimeterHands hands = altimeterHands(aircraft.position().y);
    drawNeedle(x, y, hands.longHand, 6, 50, 3);
    drawNeedle(x, y, hands.shortHand, 6, 30, 4);
}

void Cockpit::drawAileronMarker(const Aircraft& aircraft, float x, float y) {
    glColor4f(0, 0, 0, instrumentAlpha);
    const float at = x + aircraft.aero->controls[3];
    triangle({at, y}, {at - 5, y - 10}, {at + 5, y - 10});
}

void Cockpit::drawRudderMarker(const Aircraft& aircraft, float x, float y) {
    glColor4f(0, 0, 0, instrumentAlpha);
    const float at = x + aircraft.aero->controls[1];
    triangle({at, y + 4}, {at - 3, y + 9}, {at + 3, y + 9});
}

void Cockpit::drawElevatorBar(const Aircraft& aircraft, float x, float y) {
    const float e = aircraft.aero->controls[0];
    setColour(elevatorBarColour(e, instrumentAlpha));
    quad({x - 4, y}, {x + 4, y}, {x + 4, y + e}, {x - 4, y + e});
    // A bow tie at the bar's end.
    glColor4f(0, 0, 0, instrumentAlpha);
    triangle({x + 6, y + e}, {x - 6, y + e + 3}, {x - 6, y + e - 3});
    triangle({x - 6, y + e}, {x + 6, y + e - 3}, {x + 6, y + e + 3});
}

void Cockpit::drawThrottle(const Aircraft& aircraft, float x, float y) {
    const Engine& engine = *aircraft.engine;
    // The bar shows the throttle in use, the pointer the lever: the bar catches up with it.
    const float top = y - 50 + 100 * engine.throttle;
    glColor4f(1, 1, 1, 0.7f * instrumentAlpha);
    quad({x + 7, y - 51}, {x + 2, y - 51}, {x + 2, top}, {x + 7, top});
    const float lever = y - 50 + 100 * engine.targetThrottle;
    glColor4f(0, 0, 0, instrumentAlpha);
    triangle({x, lever}, {x - 8, lever + 4}, {x - 8, lever - 4});
}

void Cockpit::drawAttitude(const Aircraft& aircraft, float x, float y) {
    constexpr float r = attitudeRadius, halfThickness = 1.5f;
    const float pitchSine = aircraft.pitchSine();
    glPushMatrix();
    glTranslatef(x, y, 0);
    // A positive bank angle is a left bank: the dial turns clockwise.
    glRotatef(toDegrees(aircraft.bankAngle()), 0, 0, -1);
    glColor4f(1, 1, 1, 0.4f * instrumentAlpha);
    quad({-2, -47}, {-2, -37}, {2, -37}, {2, -47});
    if (const auto bar = horizonBar(pitchSine)) {
        const float w = bar->halfWidth, v = bar->height, g = horizonGap;
        quad({-w, v + halfThickness}, {-g, v + halfThickness}, {-g, v - halfThickness}, {-w, v - halfThickness});
        quad({w, v - halfThickness}, {g, v - halfThickness}, {g, v + halfThickness}, {w, v + halfThickness});
    }
    // The ground: the part of a disc below the horizon.
    const float top = groundShadingTop(pitchSine), t = 0.5f + 0.5f * top / r;
    glColor4f(1, 1, 1, 0.2f * instrumentAlpha);
    getTexture("sharp_circle.png", false)->bind();
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    vertex(-r, -r);
    glTexCoord2f(1, 0);
    vertex(r, -r);
    glTexCoord2f(1, t);
    vertex(r, top);
    glTexCoord2f(0, t);
    vertex(-r, top);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}

}  // namespace zelmora
