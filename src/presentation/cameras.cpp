#include "presentation/cameras.h"

#include <cmath>

#include "framework/entity.h"
#include "presentation/cameraClipping.h"

namespace zelmora {

namespace {
// A frame that went non-finite (an entity flung to infinity, a NaN flight model) goes back to
// the last good one, so that nothing downstream (the height map, the listener) sees NaN.
struct FrameGuard {
    explicit FrameGuard(Camera& c) : camera(c), position(c.position), forward(c.forward), up(c.up), left(c.left) {}
    ~FrameGuard() {
        if (isFinite(camera.position) && isFinite(camera.forward) && isFinite(camera.up) && isFinite(camera.left))
            return;
        camera.position = position;
        camera.forward = forward;
        camera.up = up;
        camera.left = left;
    }
    Camera& camera;
    vector position, forward, up, left;
};

vector blend(vector a, vector b, float f) { return a * (1 - f) + b * f; }
float blend(float a, float b, float f) { return a * (1 - f) + b * f; }
}  // namespace

TrackingCamera::TrackingCamera() { leadTime = 0; }

void TrackingCamera::track(const Entity& e) {
    trackedId = e.id;
    leadTime = 0.05f;
}

void TrackingCamera::update(float dt) {
    FrameGuard guard(*this);
    trackingUpdate(dt);
}

// lookAlong ignores a direction that is not finite or has no length.
void TrackingCamera::trackingUpdate(float dt) {
    if (Entity* e = Entity::get(trackedId)) lookAlong(e->position() + e->velocity() * leadTime - position);
    Camera::update(dt);
}

float transitionFraction(float elapsed, float duration) {
    if (!(duration > 0)) return 1;
    return clamp(elapsed / duration, 0, 1);
}

void TransitionTrackingCamera::update(float dt) {
    FrameGuard guard(*this);
    if (from) from->update(dt);
    if (to) to->update(dt);
    elapsed += dt;
    const float f = transitionFraction(elapsed, duration);
    if (f >= 1) finished = true;
    if (from && to) {
        position = blend(from->position, to->position, f);
        lookOffset = blend(from->lookOffset, to->lookOffset, f);
        velocity = blend(from->velocity, to->velocity, f);
        fov = blend(from->fov, to->fov, f);
        leadTime = blend(from->leadTime, to->leadTime, f);
    }
    orthonormalise();
    trackingUpdate(dt);
}

std::shared_ptr<TransitionTrackingCamera> makeTransitionCamera(std::shared_ptr<Camera> from,
                                                               std::shared_ptr<Camera> to, float seconds) {
    auto camera = std::make_shared<TransitionTrackingCamera>();
    camera->from = std::move(from);
    camera->to = std::move(to);
    camera->duration = seconds;
    camera->elapsed = 0;
    return camera;
}

float orbitDistance(float scale, float distance) { return scale * std::exp(-0.25f * distance); }

float orbitScale(float radius) { return 10 * std::sqrt(std::max(radius, 0.0f) / 10); }

SpeedShake speedShake(float speed, float dt) {
    return {clamp(speed / 100, 0, 1), clamp(speed / 100, 1, 3), std::sqrt(clamp(dt, 0, 0.05f) / 0.015f) * 0.015f};
}

OrbitingCamera::OrbitingCamera() { leadTime = 0.05f; }

void OrbitingCamera::zoom(float amount) { distance = clamp(distance + amount, -20, -3); }

void OrbitingCamera::follow(const Entity& e) {
    Camera::follow(e);
    if (std::isfinite(e.radius)) scale = orbitScale(e.radius);
}

void OrbitingCamera::stopFollowing() { followedId = 0; }

void OrbitingCamera::update(float dt) {
    FrameGuard guard(*this);
    orbitingUpdate(dt);
}

void OrbitingCamera::orbitingUpdate(float dt) {
    forwardFromAngles();
    up = {0, 1, 0};
    orthonormalise();
    Entity* followed = Entity::get(followedId);
    // An entity whose place is not a number is as good as gone: the orbit keeps its focus.
    if (followed && !isFinite(followed->position())) followed = nullptr;
    if (followed) {
        focus = followed->position();
        velocity = followed->velocity();
        if (!isFinite(velocity)) velocity = {0, 0, 0};
    } else {
        velocity = {0, 0, 0};
    }
    position = focus + velocity * leadTime - forward * orbitDistance(scale, distance);
    if (followed) {
        const SpeedShake s = speedShake(length(velocity), dt);
        shakePosition(s.a * shakeFactor, 5 * s.q);
        shakeDirection(0.05f * s.a * shakeFactor, 5 * s.q * s.b);
        jitterDirection((s.b - 1) * s.q * shakeFactor);
    }
    forward += lookOffset;
    clipCamera(*this);
    orthonormalise();
}

void OrbitingTargetCamera::lockTarget(const Entity* e) {
    if (e) setTargetId(e->id);
}

void OrbitingTargetCamera::setTargetId(int32_t id) { targetId = id; }

void OrbitingTargetCamera::update(float dt) {
    FrameGuard guard(*this);
    if (keepTarget && !mouseControlled) {
        if (Entity* followed = Entity::get(followedId); followed && isFinite(followed->position()))
            focus = followed->position();
        if (Entity* target = Entity::get(targetId); target && isFinite(target->position())) {
            targetPosition = target->position();
            const vector v = targetPosition - focus;
            if (length(v) > 0) {
                const float e = elevation(v);
                const float h = heading(v);
                limitPitch(e - 0.4f, e + 0.14f, 2 * dt);
                limitYaw(h - 0.45f, h + 0.45f, 2 * dt);
            }
        }
    }
    orbitingUpdate(dt);
}

IntroCamera::IntroCamera() {
    distance = -6;
    fov = 45;
    shakeFactor = 0.4f;
    lookOffset = {0, 0.06f, 0};
    leadTime = 0.034f;
}

void IntroCamera::panTo(vector offset, float seconds) {
    panTarget = offset;
    panDuration = seconds;
    if (!(seconds >= 0.00001f)) {
        lookOffset = offset;
        panDuration = 0.00001f;
    }
    panStart = lookOffset;
    panElapsed = 0;
}

void IntroCamera::update(float dt) {
    FrameGuard guard(*this);
    panElapsed += dt;
    const float f = clamp(panElapsed / panDuration, 0, 1);
    lookOffset = panTarget * f + panStart * (1 - f);
    orbitingUpdate(dt);
}

InternalCamera::InternalCamera() {
    fov = 60;
    leadTime = 0;
}

void InternalCamera::mount(const Entity& owner, vector position_, vector direction) {
    followedId = owner.id;
    cameraPosition = position_;
    cameraDirection = direction;
}

InternalTargetCamera::InternalTargetCamera() { fov = 70; }

void InternalTargetCamera::lockTarget(const Entity* e) {
    if (e) setTargetId(e->id);
}

void InternalTargetCamera::setTargetId(int32_t id) { targetId = id; }

vector padlockDirection(vector l) {
    l.y = std::max(l.y - 0.3f, 0.0f) / 0.7f;
    if (l.z > 0)
        l.z = std::max(l.z - 0.3f * (1 - l.y), 0.0f);
    else
        l.z = std::min(l.z + 0.3f * (1 - l.y), 0.0f);
    return l;
}

void InternalTargetCamera::update(float dt) {
    if (Entity* target = Entity::get(targetId); target && isFinite(target->position()))
        targetPosition = target->position();
    Entity* owner = Entity::get(followedId);
    if (!owner) return;
    FrameGuard guard(*this);
    pivot = owner->localToWorld(cameraPosition + cameraDirection);
    velocity = owner->velocity();
    up = owner->localToWorldDir({0, 1, 0});
    const vector ahead = owner->localToWorldDir(cameraDirection);
    forward = ahead;
    fov = 70;
    if (gunsight) {
        fov = 40;
    } else if (padlock && isFinite(targetPosition)) {
        // A target straight below (or at the pivot) leaves the view nowhere to turn: ahead.
        const vector l = padlockDirection(owner->worldToLocalDir(normalize(targetPosition - pivot)));
        if (isFinite(l) && length(l) > 1e-4f) forward = owner->localToWorldDir(normalize(l));
    }
    position = pivot - forward;
    orthonormalise();
    const SpeedShake s = speedShake(length(velocity), dt);
    shakePosition(0.02f * s.a, 20 * s.q);
    shakeDirection(0.01f * s.a, 20 * s.q * (s.b - 1));
    jitterDirection(0.15f * s.q * s.a * s.b);
    orthonormalise();
}

void aimOrbitCamera(Camera& camera, vector direction, float zoomAmount) {
    camera.lookAlong(direction);
    camera.zoom(zoomAmount);
}

}  // namespace zelmora
