#include "presentation/radar.h"

#include <GL/glew.h>

#include <cmath>

#include "flight/aircraft.h"
#include "presentation/viewGlobals.h"

namespace zelmora {

RadarColour radarColour(int32_t faction) {
    switch (faction) {
        case 0: return {1, 1, 0};
        case 2: return {1, 0.4f, 0.4f};
        default: return {1, 1, 1};
    }
}

std::optional<RadarBlip> radarBlip(vector relative) {
    if (!isFinite(relative)) return std::nullopt;
    RadarBlip blip;
    blip.bearing = toDegrees(std::atan2(relative.x, relative.z));
    blip.outward = length(relative) > radarNearRange;
    // The tip out past the rim, or in from just inside it.
    const float tip = blip.outward ? 1.07f : 0.81f, base = blip.outward ? 0.98f : 0.9f;
    blip.corners = {vector(0, 0, tip), vector(-0.05f, 0, base), vector(0.05f, 0, base)};
    return blip;
}

namespace {

void vertex(vector v) { glVertex3f(v.x, v.y, v.z); }

// The blip's triangle turned to its bearing, as GL_TRIANGLES or as its three edges.
void drawTurned(const RadarBlip& blip, bool outline) {
    glPushMatrix();
    glRotatef(blip.bearing, 0, 1, 0);
    const auto& [tip, left, right] = blip.corners;
    if (outline) {
        glBegin(GL_LINES);
        for (vector v : {tip, left, left, right, right, tip}) vertex(v);
    } else {
        glBegin(GL_TRIANGLES);
        for (vector v : {tip, left, right}) vertex(v);
    }
    glEnd();
    glPopMatrix();
}

}  // namespace

void Radar::draw(const Aircraft& self, const Entity* target, float clockAlpha) {
    const vector centre = self.position();
    for (const Aircraft* other : aircraftList()) {
        if (other->id == self.id) continue;
        const RadarColour c = radarColour(other->faction);
        glColor4f(c.r, c.g, c.b, radarBlipAlpha(clockAlpha));
        drawBlip(other->position() - centre);
    }
    if (!target) return;
    glColor4f(0.1f, 0.1f, 0.1f, radarOutlineAlpha(clockAlpha));
    drawBlipOutline(target->position() - centre);
}

void Radar::drawBlip(vector relative) {
    if (const auto blip = radarBlip(relative)) drawTurned(*blip, false);
}

void Radar::drawBlipOutline(vector relative) {
    const auto blip = radarBlip(relative);
    if (!blip) return;
    setLineWidth(1);
    drawTurned(*blip, true);
}

}  // namespace zelmora
