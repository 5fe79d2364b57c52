// The aircraft entity: every plane and airship, built from its resource with all its parts
// (damage components, engine, undercarriage with wheel entities, aerodynamic model, guns,
// rocket rack, trapezes, turret entities, computer pilot and renderer), and the module-level
// lists the rest of the game finds aircraft in.
//
// Per physics step (0.01 s) the game's step callback runs `physicsStep` on every aircraft of
// `liveAircraft` in list order (wing forces, then this frame's thrust and buoyancy, then the
// load factor), before the rockets. Once a frame the entity update runs `update`.
//
// Layers above the flight model. The computer pilot (pilots/) and the aircraft renderer
// (presentation/) are made by `createAircraft` but live in higher layers, so the flight layer
// sees them only through two small interfaces and two factories that those layers install at
// start-up:
//   - `Pilot`: what the aircraft calls on its pilot each frame (`update`) and asks of it
//     (`announcedGoingDown`, which stops the auto repair). The pilots layer's AI derives from
//     it and reaches its own type with `static_cast<AI*>(aircraft.ai.get())`.
//   - the renderer is an ordinary `Renderer` (Entity::renderer); the aircraft renderer also
//     derives from `AircraftRendererHooks` so that damage can add its smoking holes.
//     `Renderer::dispose` is called once when the aircraft is destroyed or removed.
//   - `setPilotFactory` / `setAircraftRendererFactory`: without them `createAircraft` still
//     builds a flying aircraft, only without AI and without renderer (tests, benchmarks).
//
// Parts built on top of this class (undercarriage, guns, rockets, trapezes) are owned through
// std::unique_ptr of types only declared here: the aircraft is made and destroyed in
// aircraft.cpp, where they are complete, so this header is built without theirs.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "flight/damage.h"
#include "flight/world.h"
#include "framework/entity.h"

namespace zelmora {

class Aero;
class Aircraft;
class Cannon;
class Engine;
class RocketRack;
class Trapeze;
class Undercarriage;
struct AircraftResource;

// The computer pilot as the aircraft sees it.
class Pilot {
public:
    virtual ~Pilot() = default;
    // Every frame the aircraft updates, first thing; it flies only while active.
    virtual void update(float dt) = 0;
    // True once "going_down" was announced for the aircraft.
    [[nodiscard]] virtual bool announcedGoingDown() const = 0;
};

// What the damage model asks of the aircraft renderer besides `Renderer::dispose`.
class AircraftRendererHooks {
public:
    virtual ~AircraftRendererHooks() = default;
    // A smoking hole at a model-frame point (a rocket hit on an airship).
    virtual void addDamageEmitter(vector localPos) = 0;
};

// Both go to the current world's factories.
void setPilotFactory(PilotFactory factory);
void setAircraftRendererFactory(AircraftRendererFactory factory);

class Aircraft : public Entity {
public:
    // Only createAircraft makes aircraft: kind, mass at the centre of mass, radius.
    explicit Aircraft(const AircraftResource& resource);
    ~Aircraft() override;

    void destroy() override;
    void update(float dt) override;
    // Aircraft take ordinary contacts only.
    void collide(Entity& other) override;
    void createGeometry();
    // The renderer's damage hooks, or null without an aircraft renderer.
    [[nodiscard]] AircraftRendererHooks* aircraftRenderer() const;
    void physicsStep(float step);
    void computeLoadFactor();
    // The first trapeze, or null.
    [[nodiscard]] Trapeze* trapeze() const;
    // Damage and destruction (damage.cpp).
    void markDestroyed();
    void checkDamage(float dt);
    void takeHit(vector worldPos, float damage);
    void setHandle(const std::string& handle);
    // Moves the aircraft (its model origin to p) and, with the gear down, its wheels with it.
    void setPosition(vector p) override;
    // Turns the aircraft about its centre of mass; with the gear down the wheels turn with it.
    void setOrientation(vector forward, vector up) override;

    const AircraftResource* resource;
    std::string name;  // type name + " [" + id + "]"
    std::string pilotName;
    std::unique_ptr<Pilot> ai;  // none until the pilots layer installs its factory
    std::unique_ptr<ComponentSet> components;
    Component* core = nullptr;  // the first component
    std::unique_ptr<Aero> aero;
    std::unique_ptr<Engine> engine;
    std::vector<std::unique_ptr<Trapeze>> trapezes;
    // Turrets are registered entities of their own: their ids, resolved each time.
    std::vector<int32_t> turrets;
    std::unique_ptr<Undercarriage> undercarriage;
    std::unique_ptr<Cannon> cannon;
    std::unique_ptr<RocketRack> rocketRack;
    std::string aircraftType = "plane";  // or "airship"
    bool autoRepair = false;
    bool exploding = false;
    float explosionTime = 0.0f;  // seconds
    float explosionDuration = 0.5f;
    float gLoad = 0.0f;  // load factor of the last physics step
    // The body or a wheel touched an island in this frame's physics steps; cleared at the end
    // of the frame's update, after the pilot has read it.
    bool touchingIsland = false;
    // Radians per second: several times the fastest roll of the quickest fighter.
    static constexpr float maxAngularSpeed = 25.0f;
    // Metres per second: well beyond the fastest dive of the fastest jet.
    static constexpr float maxSpeed = 600.0f;

private:
    void disposeRenderer();
    bool rendererDisposed = false;
};

// Shared by aircraft and rockets: the body gets the resource's mass moved to its origin, so the
// body sits at the centre of mass, and e.centreOffset becomes minus that centre.
void setMassAtCentre(Entity& e, const AircraftResource& resource);
// The bounding sphere of radius e.radius in the space, which only chooses candidate pairs.
std::unique_ptr<Geom> makeBoundingSphere(Entity& e);

// Whether the entity is an aircraft, by its kind: a comparison of a known length, which needs no
// call, as the pilots ask it thousands of times a frame.
[[nodiscard]] inline bool isAircraft(const Entity& e) {
    constexpr std::string_view aircraftKind = "aircraft";
    return e.kind.size() == aircraftKind.size() &&
           std::memcmp(e.kind.data(), aircraftKind.data(), aircraftKind.size()) == 0;
}

// Builds a complete, registered aircraft at the world origin; null (with a printed line) for a
// resource without mass or without a collision mesh, which could not fly or be hit.
Aircraft* createAircraft(const AircraftResource& resource);

// The current world's collections (see World for what each holds). An aircraft leaves the
// handle map when it is removed, so a handle never names an aircraft that is gone.
[[nodiscard]] std::vector<Aircraft*>& allAircraft();
[[nodiscard]] std::vector<Aircraft*>& liveAircraft();
[[nodiscard]] std::vector<AircraftRecord>& destroyedAircraft();
[[nodiscard]] std::unordered_map<std::string, Aircraft*>& aircraftByHandle();

// Empties the four collections.
void initAircraftLists();
[[nodiscard]] std::vector<Aircraft*>& aircraftList();
void clearAircraftRecords();
void clearAircraftHandles();

// One physics step of every live aircraft, in list order (the game's step callback runs it
// before the rockets' steps).
void physicsStepAircraft(float step);

}  // namespace zelmora
