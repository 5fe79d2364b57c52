// The look of an aircraft: its model with moving control surfaces, propellers, undercarriage,
// wheels, turrets and the rockets on the rack; its shadow on the island below; and the debug
// lines of its aerodynamic forces.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "flight/aircraft.h"
#include "framework/renderer.h"
#include "framework/utils.h"
#include "presentation/effects.h"
#include "presentation/particleEmitter.h"
#include "presentation/trail.h"

namespace zelmora {

class Camera;
class DrawingBacklog;
class Mesh;
class Shader;
class SoundSource;
class Sprite;
struct AircraftResource;
struct PropellorData;

// The look of a damaged component's smoke. Each puff is born inside the aircraft and carried on
// at its speed (an emitter gives a particle the velocity of its point, and the drag takes only
// half of it a second), so puffs that lived under half a second never came out of the
// fuselage, and a brown at a fifth of full opacity was lost against the cloud sea, which is
// nearly that colour. These live 1.6 to 2.4 s, long enough to trail a fighter at 150 m/s by
// some 100 m, grow from 0.6 to 4 m (near a degree across at 300 m), and are a dark grey at 0.45 that
// reads against the gold sky and the orange cloud alike.
void applyDamageSmokeLook(ParticleEmitter& smoke);

class AircraftRenderer : public Renderer, public AircraftRendererHooks, public TrailOwner {
public:
    explicit AircraftRenderer(Aircraft& aircraft);
    // An aircraft removed without being destroyed (a console kill) must not leave its wind
    // and engine droning on where it was.
    ~AircraftRenderer() override;

    // Once a frame while the aircraft is alive and active, with the scene's camera.
    void update(float dt, Camera& camera) override;
    // The aircraft is destroyed: what follows it (trail, sounds, smoke) is let go.
    void dispose() override;
    // The model at the aircraft's transform with its moving parts, then wheels and turrets.
    int32_t render() override;
    void hide() { visible = false; }
    void show() { visible = true; }
    // A smoking hole at that point of the model: it smokes at a fixed rate from then on.
    void addDamageEmitter(vector localPoint) override;
    // One smoke emitter per damage component, silent until the component is badly hit.
    void createSmokeEmitters();
    // The soft disc on the island straight below, if one is within ten radii.
    void drawShadow(const Sprite& sprite, std::span<Entity* const> islands);
    // Lift and drag of every wing, gas-bag forces, weight and thrust as world-frame lines.
    void drawForces();

    Aircraft& aircraft;
    const AircraftResource& resource;
    // The cockpit eye point and view direction in the model frame; the cockpit camera mounts
    // itself there.
    vector cameraPosition;
    vector cameraDirection;
    bool disposed = false;
    // Drawn from the model's coarse copy (its part "far") this frame: set by the scene's pass.
    bool coarse = false;
    // Every face stays where the model has it (the aircraft is not blowing apart): the faces
    // turned away from the camera are then left out before the driver. Set by the scene's pass.
    bool facesStay = false;
    // The triangles the last `render` handed to the driver, its wheels' and turrets' included.
    int32_t trianglesSent = 0;
    // The wind, then the engine; the sound system owns them.
    std::vector<std::weak_ptr<SoundSource>> sounds;
    // The smoke of the damage components, then the holes that hits made.
    std::vector<std::unique_ptr<ParticleEmitter>> emitters;
    std::vector<Exhaust> exhausts;

private:
    // The part's faces towards the camera, or every face once the aircraft blows apart (its
    // pieces then turn on their own, so the model's planes no longer say which way a face looks).
    int32_t drawSeenPart(Mesh& from, const std::string& part) const;
    void drawMoveables();
    void drawPropellers();
    void drawRackedRockets();
};

[[nodiscard]] std::unique_ptr<AircraftRenderer> createAircraftRenderer(Aircraft& aircraft);
// Makes every aircraft built from now on get its renderer; the game calls it at start-up.
void installAircraftRenderer();

// The aircraft's renderer when it is shown; none for a hidden one.
[[nodiscard]] AircraftRenderer* visibleAircraftRenderer(const Aircraft& a);
// The "aircraft" program bound for the camera, untinted and whole: for what is drawn with it
// that never blows apart.
Shader& useWholeAircraftProgram(const Camera& camera);

// The scene's passes over the live aircraft, in list order; `aspect` is the picture's width
// over its height, which places the view's side planes. What each hands to the driver goes
// into the backlog when there is one.
void drawAircraft(const std::vector<Aircraft*>& aircraft, Camera& camera, float aspect,
                  DrawingBacklog* backlog = nullptr);
// Shadows of the visible aircraft on these islands (drawn without depth writes).
void drawShadows(const std::vector<Aircraft*>& aircraft, std::span<Entity* const> islands);
void drawAllForces(const std::vector<Aircraft*>& aircraft);

// Whether an aircraft of that radius, that far from a camera of that `Camera.pixelsPerDegree`
// (the window's width over its height's field of view), is drawn from its model's coarse copy:
// when its radius spans fewer than 32 of those, 20 pixels of a 16:10 window, where the coarse
// copy's fewer sides and stations do not show. Not for a distance or scale that is not a number.
[[nodiscard]] bool drawnCoarse(float radius, float distance, float pixelsPerDegree);
inline constexpr float coarseBelowPixels = 32;

// Below this throttle a propeller shows its blades, from it on the blurred disc.
inline constexpr float propellerBlurThrottle = 0.175f;

// Which part of a propeller to draw and at what angle (degrees); no part for "null".
struct PropellerPose {
    const std::string* part = nullptr;
    float angle = 0;
};
[[nodiscard]] PropellerPose propellerPose(const PropellorData& data, float throttle, float angle,
                                          float phase);

// The "aircraft" shader's fade while an aircraft blows apart: alpha falls from 1 to 0 over the
// explosion and the pieces fly apart at 20 units per second.
struct ExplosionLook {
    float alpha = 1;
    float distance = 0;
};
[[nodiscard]] ExplosionLook explosionLook(float explosionTime, float explosionDuration);

// The soft disc under an aircraft of that radius whose centre of mass is `height` above the
// surface: largest and darkest touching it, gone at four radii; lifted up to one unit off the
// surface as the camera moves away, so that it does not flicker into the ground. None for a
// radius that is not positive.
struct ShadowLook {
    float size = 0;
    float alpha = 0;
    float lift = 0;
};
[[nodiscard]] std::optional<ShadowLook> shadowLook(float height, float radius, float cameraDistance);

}  // namespace zelmora
