// The camera base: an eye position with an orthonormal frame derived from yaw, pitch and a look
// offset, the frame's projection and view matrices, and the moves every game camera shares.
#pragma once

#include <cstdint>

#include "framework/utils.h"

namespace zelmora {

class Entity;
struct Screen;

// Pitch stays this far from straight up or down (0.49 pi, about 88.2 degrees) under `turn`.
inline constexpr float maxCameraPitch = 1.539380431175232f;

class Camera {
public:
    Camera() = default;
    virtual ~Camera() = default;

    virtual void turn(float dYaw, float dPitch);
    virtual void lookAlong(vector d);
    virtual void limitPitch(float low, float high, float step);
    virtual void limitYaw(float low, float high, float step);
    virtual void zoom(float amount);
    virtual void follow(const Entity& e);
    virtual void forwardFromAngles();
    virtual void update(float dt);
    virtual void orthonormalise();
    // Projection and view for this frame (needs a GL context), pixels per degree and light 0.
    virtual void apply(float near, float far, const Screen& screen);
    virtual void shakePosition(float magnitude, float speed);
    virtual void shakeDirection(float magnitude, float speed);
    virtual void jitterDirection(float amount);

    vector position{0, 0, 0};
    float lightPosition[4] = {0, 0, 0, 0};
    vector forward{0, 0, -1};
    vector up{0, 1, 0};
    vector left{-1, 0, 0};
    vector velocity{0, 0, 0};
    float fov = 90;  // vertical, degrees
    float pixelsPerDegree = nan32;
    float yaw = 0;    // radians, 0 along -Z, positive towards +X
    float pitch = 0;  // radians, positive up
    vector lookOffset{0, 0, 0};
    int32_t followedId = 0;
    float leadTime = nan32;  // seconds
    bool mouseControlled = false;
    float mouseControlTime = 0;  // seconds

private:
    NoisyWalk shakeLeft, shakeUp, shakeForward;
    NoisyWalk swayLeft, swayUp;
};

// Screen width in pixels over the vertical field of view: the particle sizes are tuned to it.
[[nodiscard]] float pixelsPerDegreeFor(int32_t screenWidth, float fovDegrees);

}  // namespace zelmora
