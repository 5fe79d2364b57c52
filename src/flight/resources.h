// Aircraft types: one text file "aircraft/<name>.ac" per kind of flying object (plane, airship,
// rocket, turret), read once into an AircraftResource and kept for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/physics.h"
#include "framework/utils.h"

namespace zelmora {

class Mesh;

// Every position and direction below is in the model frame: forward -X, up +Y, left +Z.

struct WingData {
    vector pos;
    vector normal;  // as written; the wing normalises it
    float area = 0.0f;
    float authority = 0.0f;
};

struct PropellorData {
    vector pos;
    vector axis;
    std::string slowPart;  // drawn below the blur power; "null" draws nothing
    std::string fastPart;
};

struct WheelData {
    vector pos;
    float radius = 0.0f;
    float mass = 0.0f;
    std::string part;
};

struct GasBagData {
    vector pos;
    float lift = 0.0f;  // kilograms lifted when intact
    float radius = 0.0f;
};

struct TrapezeData {
    vector pos;  // hook point
};

struct ExhaustData {
    vector pos;
};

struct TurretData {
    std::string resourceName;
    vector pos;
    vector dir;  // unit length
    float coneDegrees = 0.0f;
};

struct CannonData {
    std::vector<vector> barrels;  // muzzle points
    vector dir{0.0f, 0.0f, 0.0f};  // unit length once a `cannon` line was read
    float muzzleSpeed = 0.0f;      // m/s
    std::string kind = "cannon";
};

struct RocketRackData {
    std::vector<vector> positions;  // each is mirrored in z by the rack
    int32_t count = 0;
    vector dir{0.0f, 0.0f, 0.0f};
};

// A control surface drawn turning about an axis through its pivot.
struct Moveable {
    vector pivot;
    vector axis;  // unit length
    float scale = 0.0f;  // degrees of turn per control unit
    int32_t control = 0;  // index into Aero.controls
    std::string part;

    static Moveable create(vector p1, vector p2, float scale, int32_t control, std::string part);
};

// Upper bounds on counts read from a file: a typo must not make billions of barrels or rockets.
inline constexpr int32_t maxBarrels = 64;
inline constexpr int32_t maxRocketPairs = 64;
// Aero.controls has four slots.
inline constexpr int32_t controlCount = 4;

struct EntityResource {
    std::string key;  // the name it was requested under
    std::string name;
    Mesh* mesh = nullptr;  // from the mesh cache, which lives for the whole run
};

struct AircraftResource : EntityResource {
    BodyMass mass;  // each `mass` line adds a box
    float radius = 10.0f;
    float maxThrust = 0.0f;
    bool hasPropPower = false;
    float maxPropPower = 0.0f;
    std::vector<WingData> wings;
    std::vector<PropellorData> propellors;
    std::vector<WheelData> wheels;
    std::vector<GasBagData> gasBags;
    CannonData cannonData;
    RocketRackData rocketData;
    std::vector<TrapezeData> trapezes;
    std::vector<TurretData> turrets;
    std::vector<ExhaustData> exhausts;
    vector cameraPos{0.0f, 2.0f, 0.0f};
    vector cameraDir{-1.0f, 0.0f, 0.0f};
    std::vector<Moveable> moveables;
    std::vector<vector> trailPoints;
    std::vector<int32_t> trailPointWings;  // index into wings, -1 for none
    int32_t trailLength = 400;
    float trailInterval = 0.15f;  // seconds
    float trailMinSpeed = 25.0f;  // m/s
    std::array<uint8_t, 4> trailColour{0, 0, 0, 0};
    std::string engineSound = "jet2";
    int32_t faction = 0;
    std::string gunsight = "diamonds";
    vector corePos{0.0f, 0.0f, 0.0f};
    float coreSize = 1.5f;
    float gunRange = 800.0f;
    float goingDownSpeed = 50.0f;
    float topSpeed = 100.0f;
    float cruiseSpeed = 90.0f;
    float extendDistance = 600.0f;
    float aimFactor = 1.0f;
    float maxClimbRatio = 0.15f;

    // Every complaint printed while the file was read (parser errors, refused or clamped
    // values), in file order, so that a data check can hold the shipped files to none at all.
    std::vector<std::string> problems;
    // The `mesh` line's name, kept for messages and for data checks.
    std::string meshName;
};

// Makes the cache; the game object calls it once at start-up. Requests before it work too.
void initResourceCache();
// Empties the cache: every resource read so far is freed, so only once nothing made from one is
// left. The game object does it when it goes, before the mesh cache that the resources point
// into is emptied; a later request reads the file again.
void shutdownResourceCache();
// The cached resource, or the file read now; null when it cannot be read (nothing is cached
// then, so a later request tries again).
AircraftResource* getAircraftResource(const std::string& name);
AircraftResource* loadAircraftResource(const std::string& name);

// The resource read from text instead of a file (the loader's own line rules), not cached.
// Data checks and tests use it.
void readAircraftResource(AircraftResource& resource, const std::string& text);

// True for a name that may be pasted into "aircraft/<name>.ac": no path separators, no "..".
bool isSafeResourceName(const std::string& name);

}  // namespace zelmora
