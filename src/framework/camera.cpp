#include "framework/camera.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include "framework/entity.h"
#include "framework/screen.h"

namespace zelmora {

namespace {
// Below this sine of the angle between the view and the up hint the two no longer fix a left.
constexpr float parallelLimit = 1e-3f;
}  // namespace

void Camera::turn(float dYaw, float dPitch) {
    yaw += dYaw;
    pitch = clamp(pitch + dPitch, -maxCameraPitch, maxCameraPitch);
}

// A direction that is not one (a target at the eye, a position gone non-finite) keeps the
// angles the camera had: NaN angles would stay for good under `turn`.
void Camera::lookAlong(vector d) {
    if (!isFinite(d) || length(d) == 0.0f) return;
    yaw = heading(d);
    pitch = elevation(d);
}

void Camera::limitPitch(float low, float high, float step) {
    if (pitch > high)
        pitch = moveTowards(pitch, high, step);
    else if (pitch < low)
        pitch = moveTowards(pitch, low, step);
}

void Camera::limitYaw(float low, float high, float step) {
    const float opposite = (low + high) / 2 + pi;
    if (angleInRange(yaw, opposite, low)) {
        yaw += step;
        if (angleInRange(yaw, low, opposite)) yaw = low;
    }
    if (angleInRange(yaw, high, opposite)) {
        yaw -= step;
        if (angleInRange(yaw, opposite, high)) yaw = high;
    }
}

void Camera::zoom(float amount) { position += forward * amount; }

void Camera::follow(const Entity& e) { followedId = e.id; }

void Camera::forwardFromAngles() {
    forward = {std::cos(pitch) * std::sin(yaw), std::sin(pitch), -std::cos(pitch) * std::cos(yaw)};
}

void Camera::update(float dt) {
    mouseControlTime = mouseControlled ? mouseControlTime + dt : 0.0f;
    forwardFromAngles();
    forward += lookOffset;
    up = {0, 1, 0};
    orthonormalise();
}

// Looking straight up or down (or a look offset that cancels the view) leaves the up hint no
// say in the frame: the previous left is kept instead, so the view neither collapses to zero
// nor spins half a turn when the pitch crosses the vertical.
void Camera::orthonormalise() {
    vector f = normalize(forward);
    if (!isFinite(f) || length(f) < 0.5f) f = normalize(cross(left, up));
    vector l = cross(up, f);
    if (!isFinite(l) || length(l) <= parallelLimit * length(up)) {
        l = left.without(f);
        if (!isFinite(l) || length(l) <= parallelLimit) {
            // No usable previous left either: any horizontal direction across the view will do.
            l = std::abs(f.x) < 0.9f ? cross(f, vector(1, 0, 0)) : cross(f, vector(0, 0, 1));
        }
    }
    forward = f;
    left = normalize(l);
    up = normalize(cross(forward, left));
}

float pixelsPerDegreeFor(int32_t screenWidth, float fovDegrees) {
    return static_cast<float>(screenWidth) / fovDegrees;
}

void Camera::apply(float near, float far, const Screen& screen) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fov, screen.aspect, near, far);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const vector target = position + forward;
    gluLookAt(position.x, position.y, position.z, target.x, target.y, target.z, up.x, up.y, up.z);
    pixelsPerDegree = pixelsPerDegreeFor(screen.width, fov);
    lightPosition[0] = position.x;
    lightPosition[1] = position.y;
    lightPosition[2] = position.z;
    lightPosition[3] = 0;
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
}

void Camera::shakePosition(float magnitude, float speed) {
    const float b = shakeUp.step(speed);
    const float a = shakeLeft.step(speed);
    const float c = shakeForward.step(speed);
    position += (left * a + up * b + normalize(forward) * c) * magnitude;
}

void Camera::shakeDirection(float magnitude, float speed) {
    const float e = swayUp.step(speed);
    const float d = swayLeft.step(speed);
    forward += (left * d + up * e) * magnitude;
}

void Camera::jitterDirection(float amount) {
    const float alongUp = static_cast<float>(presentationRandom().random() - 0.5) * amount;
    const float alongLeft = static_cast<float>(presentationRandom().random() - 0.5) * amount;
    forward += up * alongUp + left * alongLeft;
}

}  // namespace zelmora
