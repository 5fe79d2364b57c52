// The game's cameras: a still camera that turns after an entity, a blend from one camera to
// another, the orbit round an aircraft (clipped against islands and other aircraft) with its
// target-keeping and title fly-by forms, and the on-board camera at the pilot's eye with its
// padlock and gunsight views. Every camera keeps a usable frame whatever its entities do: a
// target that is gone or not finite leaves the view as it was.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/camera.h"

namespace zelmora {

class Entity;

class TrackingCamera : public Camera {
public:
    TrackingCamera();
    // Turns toward the tracked entity, leading it by its velocity; never moves.
    void update(float dt) override;
    void track(const Entity& e);

    int32_t trackedId = 0;

protected:
    void trackingUpdate(float dt);
};

// Blends position, look offset, velocity, field of view and lead from one camera to the other
// over `duration` seconds while looking at the tracked entity.
class TransitionTrackingCamera : public TrackingCamera {
public:
    void update(float dt) override;

    float elapsed = 0;
    float duration = 1;
    bool finished = false;
    std::shared_ptr<Camera> from;
    std::shared_ptr<Camera> to;
};

// The blend's weight of the `to` camera after `elapsed` of `duration` seconds: 1 at once for a
// blend of no length.
[[nodiscard]] float transitionFraction(float elapsed, float duration);

[[nodiscard]] std::shared_ptr<TransitionTrackingCamera> makeTransitionCamera(std::shared_ptr<Camera> from,
                                                                             std::shared_ptr<Camera> to,
                                                                             float seconds);

// Orbit distance of a zoom exponent for an orbit size.
[[nodiscard]] float orbitDistance(float scale, float distance);
// Orbit size for an entity of that radius (none below 0).
[[nodiscard]] float orbitScale(float radius);

// The speed shake's strengths for a speed (m/s) and a frame time (s).
struct SpeedShake {
    float a = 0;  // 0 to 1, full from 100 m/s
    float b = 1;  // 1 to 3, rising from 100 m/s
    float q = 0;  // frame-time factor: 0.015 at 0.015 s, frames longer than 0.05 s count as 0.05
};
[[nodiscard]] SpeedShake speedShake(float speed, float dt);

class OrbitingCamera : public Camera {
public:
    OrbitingCamera();
    void zoom(float amount) override;
    void follow(const Entity& e) override;
    void update(float dt) override;
    void stopFollowing();

    float distance = -5;  // zoom exponent, -20 to -3
    vector focus{0, 0, 0};
    float scale = 10;  // orbit size for the followed entity
    float shakeFactor = 1;

protected:
    void orbitingUpdate(float dt);
};

// The flight's main external camera: it can turn to keep the target beyond the aircraft.
class OrbitingTargetCamera : public OrbitingCamera {
public:
    void update(float dt) override;
    void lockTarget(const Entity* e);
    void setTargetId(int32_t id);

    int32_t targetId = 0;
    vector targetPosition{0, 0, 0};
    bool keepTarget = false;
};

// The title fly-by's orbit, with a timed pan of its look offset.
class IntroCamera : public OrbitingCamera {
public:
    IntroCamera();
    void update(float dt) override;
    void panTo(vector offset, float seconds);

    vector panTarget{0, 0.06f, 0};
    vector panStart{0, 0.06f, 0};
    float panDuration = 1;
    float panElapsed = 0;
};

// Fixed to the aircraft's eye point; it does not zoom.
class InternalCamera : public Camera {
public:
    InternalCamera();
    void zoom(float) override {}
    void mount(const Entity& owner, vector cameraPosition, vector cameraDirection);

    vector cameraPosition{0, 0, 0};  // aircraft frame
    vector cameraDirection{-1, 0, 0};  // aircraft frame, unit
};

class InternalTargetCamera : public InternalCamera {
public:
    InternalTargetCamera();
    void update(float dt) override;
    void lockTarget(const Entity* e);
    void setTargetId(int32_t id);

    int32_t targetId = 0;
    // Not finite until the target has been seen: the padlock looks ahead till then.
    vector targetPosition{nan32, nan32, nan32};
    vector pivot{0, 0, 0};
    bool padlock = false;
    bool gunsight = false;
};

// The padlock's view direction in the aircraft's frame for the target's direction l there
// (unit; forward -X, up +Y, side +Z): it never looks down, rises only for targets more than 0.3
// up and ignores a side dead zone that narrows as it rises. Zero when the view has nowhere to go.
[[nodiscard]] vector padlockDirection(vector l);

// The console's `camera`: the orbit camera looks along the direction and zooms by the amount.
void aimOrbitCamera(Camera& camera, vector direction, float zoomAmount);

}  // namespace zelmora
