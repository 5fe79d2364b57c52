// The flight aids that live in the 3-D scene rather than on the overlay: in the external view a
// clock face laid flat around the player's aircraft with the radar's blips on its rim; the
// approach gates leading to the trapeze the player means to hook on to; a dark ring round the
// selected target; and in the on-board views the gunsight: a fixed sight along the guns and, for
// the types whose resource asks for "diamonds", the lead-computing ranging sight.
//
// The scene owns one, advances it with the simulated time and draws it after every other pass
// while the overlays are shown and the player has an aircraft.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/sprite.h"
#include "framework/utils.h"
#include "presentation/radar.h"

namespace zelmora {

class Aircraft;
class Camera;
class Cannon;
class Entity;
class Player;
class Trapeze;

// Edge of the clock face, world units, around an aircraft of `radius` seen from
// `cameraDistance`: at least 4 radii, growing with the distance up to 100 radii. None for a
// radius that is not positive, which has no size to scale.
[[nodiscard]] std::optional<float> clockFaceSize(float radius, float cameraDistance);
// 0 while the camera looks within about 24 degrees of level, up to 0.3 looking straight down.
[[nodiscard]] float clockFaceAlpha(float cameraForwardY);

// The target ring at `distance` (camera to target) for a target of `radius`: six radii across
// near by, keeping its apparent size beyond 25 radii, black fading out as the camera closes in.
struct TargetMarkerLook {
    float size, alpha;
};
[[nodiscard]] std::optional<TargetMarkerLook> targetMarkerLook(float distance, float radius);

// The line pairs of `count` square gates across the airship's long axis, 50 apart from 100
// ahead of (−X) the approach point backwards.
[[nodiscard]] std::vector<float> approachGateVertices(int count, float halfHeight, float halfWidth);

// The sights drawn for an aircraft's `gunsight` word: "diamonds" the cross and, when locked, the
// ranging diamond; "circle" the circle alone; any other word none.
struct SightChoice {
    bool cross = false, diamond = false, circle = false;
    constexpr bool operator==(const SightChoice&) const = default;
};
[[nodiscard]] SightChoice sightsFor(const std::string& gunsight, bool locked);

// The distance the sight ranges at: the target's when there is one within 2000, else 300; never
// less than 1, so that a target touching the aircraft gives no division by zero.
inline constexpr float sightDistance = 300;
inline constexpr float rangingReach = 2000;
[[nodiscard]] float rangingDistance(std::optional<float> targetDistance);

// The ranging sight's state, which carries over from frame to frame and across aircraft.
struct Gunsight {
    vector leadVelocity{0, 0, 0};  // world frame: the smoothed sideways drift of the aim point
    vector aimPoint{0, 0, 0};      // aircraft frame: the fixed sight, along the guns
    vector rangingPoint{0, 0, 0};  // aircraft frame: the aim point less the drift of the bullets' flight
    bool locked = false;           // the ranging point is close enough to the fixed one to show

    // dt seconds of the aircraft flying with this gun, ranging at `range` (rangingDistance).
    // A gun without barrels leaves everything as it was; one whose bullets have no usable speed
    // keeps the fixed sight and shows no lead.
    void advance(float dt, const Entity& aircraft, const Cannon& cannon, float range);
};

class Hud {
public:
    Hud();
    virtual ~Hud() = default;

    // internalView: the camera is on board (the cockpit and gunsight views).
    virtual void draw(const Player& player, const Camera& camera, bool internalView);
    virtual void drawGunsight(const Aircraft& aircraft);
    // Every frame with the simulated time (0 while paused).
    virtual void update(float dt, const Player* player);
    virtual void drawClockFace(const Aircraft& aircraft, const Player& player, const Camera& camera);
    virtual void buildGates();
    virtual void drawGates(int32_t airshipId, const Trapeze& trapeze, const Camera& camera);
    virtual void drawTargetMarker(const Entity& target, const Camera& camera);
    virtual void updateGunsight(float dt, const Player* player);
    virtual void drawSights(const Aircraft& aircraft);

    Radar radar;
    // The sprites are made at their first draw, when there is a window to load them into.
    std::optional<Sprite> clockFace;
    std::vector<float> gateVertices;
    int gateCount = 10;
    float gateHalfHeight = 8;
    float gateHalfWidth = 8;
    std::optional<Sprite> targetSprite;
    Gunsight gunsight;
    std::optional<Sprite> crossSight, diamondSight, circleSight;
    // Edge of the fixed sight in aircraft units, at the sight distance.
    float sightSize = 15;
};

}  // namespace zelmora
