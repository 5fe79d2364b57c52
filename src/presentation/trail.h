// Wing and smoke trails: thin coloured lines from a few points of a model (wing tips for vapour,
// engines for smoke) that hang in the air for up to a minute and fade. A trail is a ring of rows
// of line segments, one row per interval overwriting the oldest; the newest row's near end and a
// short tip follow the owner every frame, and every vertex loses one step of alpha at a fixed
// pace, so that a segment born at the colour's alpha is clear when the ring comes round to it.
// When its owner goes, a trail is detached and fades on its own for one lifetime.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "framework/utils.h"

namespace zelmora {

class Aero;
class Aircraft;
class Camera;
class Component;
class Entity;
class Rocket;
struct AircraftResource;

// One end of a drawn segment, as OpenGL reads it from an interleaved array.
struct VertexData {
    float x = 0, y = 0, z = 0;
    uint8_t r = 255, g = 255, b = 255, a = 0;
};
static_assert(sizeof(VertexData) == 16, "the trail's arrays are handed to GL with a stride of 16");

// The segments (pairs of ends) of `segments` that show, into `shown`, which is emptied first: a
// segment with both ends clear adds nothing to the picture, and most of a ring is clear (faded,
// or laid down clear where a wing was not stalling) while the software renderer pays for every
// wide line it is given.
void collectShownSegments(const std::vector<VertexData>& segments, std::vector<VertexData>& shown);
// The same, added after what `shown` holds.
void appendShownSegments(const std::vector<VertexData>& segments, std::vector<VertexData>& shown);

using TrailColour = std::array<uint8_t, 4>;
// Every point of a trail whose owner's core is badly damaged draws in this.
inline constexpr TrailColour trailSmokeColour{80, 30, 0, 128};
// Below this core health the trail smokes.
inline constexpr float trailSmokeHealth = 0.4f;

class Trail {
public:
    Trail(const Entity& owner, const AircraftResource& type);

    // Starts afresh at the owner's present place: every segment clear, the first row at the
    // trail points.
    void init(const Entity& owner);
    // Once a frame by the owner's renderer; rockets pass no core (and never smoke).
    void update(const Entity& owner, const Aero* aero, const Component* core, float dt);
    // At most one alpha step per call.
    void fade(float dt);
    // The point lagging `lag` x factor seconds of its own travel behind the model, so that
    // the trail does not poke through the wing.
    [[nodiscard]] vector worldPoint(const Entity& owner, vector localPoint, float lagFactor) const;
    void moveHead(const Entity& owner);
    void updateTip(const Entity& owner);
    // Above the wing's 0-to-20 draw a segment of that point is dropped: a stalled or broken
    // wing leaves a broken trail.
    [[nodiscard]] float segmentChance(const Aero* aero, int32_t point) const;
    void addSegment(const Entity& owner, const Aero* aero, const Component* core);
    void decrementAlpha();
    // Adds the segments of the ring and of the tip that show to `shown`.
    void collectShown(std::vector<VertexData>& shown) const;

    // The ring's segment i of row r: its newer and its older end.
    [[nodiscard]] VertexData& newerEnd(int32_t row, int32_t point) { return vertices[2 * (row * pointCount + point)]; }
    [[nodiscard]] VertexData& olderEnd(int32_t row, int32_t point) { return vertices[2 * (row * pointCount + point) + 1]; }

    std::vector<vector> points;  // owner's frame
    std::vector<int32_t> wingIndices;  // into the owner's wings, -1 for none
    int32_t pointCount = 0;
    int32_t length = 0;  // rows in the ring
    int32_t head = 0;
    float interval = 0.15f;  // seconds per row
    float timer = 0;
    float fadeStep = 0;  // seconds per alpha step; infinite for a colour of alpha 0
    float lifetime = 0;  // seconds a row lives in the ring
    float age = 0;  // seconds since detached
    float fadeTimer = 0;
    float minSpeed = 25;  // m/s; the wing trails show from here on
    std::vector<VertexData> vertices;  // 2 x points x length
    std::vector<VertexData> tip;  // 2 x points
    float lag = 0.03f;  // seconds; rockets 0
    TrailColour colour{0, 0, 0, 0};
};

// The colour a new segment of a point is born with, from its draws a (85 to 254) and r (0 to
// 19, read only for a point on a wing), the wing's `segmentChance` and the speed factor (0 at
// the minimum speed, 1 from twice that): the trail's own colour, or smoke.
[[nodiscard]] TrailColour segmentColour(const TrailColour& trailColour, bool smoke, bool onWing,
                                        int32_t a, int32_t r, float chance, float speedFactor);

// Renderers whose owner leaves a trail (aircraft and rockets) hold it here; letting it go
// detaches it.
class TrailOwner {
public:
    virtual ~TrailOwner() = default;
    std::unique_ptr<Trail> trail;
};

// The entity's trail (when its renderer has one) starts afresh where the entity now is: after a
// jump, the old trail would otherwise draw a line across the sky to it.
void restartTrail(const Entity& owner);

// Hands a trail whose owner is gone to the level's detached trails, where it fades for one
// lifetime; nothing for none, so that detaching twice is harmless.
void detachTrail(std::unique_ptr<Trail> trail);
// The level's detached trails, oldest first.
[[nodiscard]] std::list<std::unique_ptr<Trail>>& detachedTrails();

// The scene's calls: make the (empty) list, free every detached trail, let them fade and expire.
void initTrails();
void clearTrails();
void updateTrails(float dt);
// Line width 3, fog at 4000, the "effect" program at full alpha for the camera.
void setupTrailDrawing(const Camera& camera);
// Every trail of the scene in one draw call: those of the aircraft whose renderer is visible,
// of the rockets, and the detached ones.
void drawTrails(const std::vector<Aircraft*>& aircraft, const std::list<Rocket*>& rockets, const Camera& camera);

}  // namespace zelmora
