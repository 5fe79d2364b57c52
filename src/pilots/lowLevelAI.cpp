#include "pilots/lowLevelAI.h"

#include <cmath>

#include "framework/utils.h"

namespace zelmora {

namespace {
// Below walking pace the speed ratios of the throttle laws lose their meaning (a parked
// aircraft would divide by zero and hand the engine a NaN that it keeps forever).
constexpr float slowestSpeed = 1.0f;

float awayFromZero(float speed) {
    if (std::fabs(speed) >= slowestSpeed) return speed;
    return speed < 0.0f ? -slowestSpeed : slowestSpeed;
}
}  // namespace

float bankAileron(float bank, float bankSine) { return clamp(100.0f * (bank - bankSine), -50, 50); }

float climbRateElevator(float climbRate, float verticalVelocity, float limit, float gain) {
    return clamp(-gain * (climbRate - verticalVelocity), -limit, limit);
}

float climbRateForSpeed(float speed, float forwardSpeed) { return -2.0f * (speed - forwardSpeed); }

float nextThrottleEstimate(float estimate, float actualThrottle) {
    return (120.0f * estimate + actualThrottle) / 121.0f;
}

float speedThrottle(float speed, float airspeed, float estimate) {
    const float v = awayFromZero(airspeed);
    return clamp((speed - v) / 15.0f + estimate * sqr(speed / v), 0.2f, 1.0f);
}

float keepDistanceThrottle(float targetForwardSpeed, float ourForwardSpeed, float distance,
                           float wanted, float estimate) {
    const float r = targetForwardSpeed / awayFromZero(ourForwardSpeed);
    return clamp((targetForwardSpeed - ourForwardSpeed) / 15.0f + (distance - wanted) / 60.0f +
                     estimate * sqr(r),
                 0.0f, 1.2f);
}

float circlingBank(bool haveTarget, float f, float s) {
    float sign = 1.0f;
    float magnitude = 0.7f;
    if (haveTarget) {
        if (s > 0.0f) sign = -1.0f;
        if (f >= 0.0f) magnitude = 0.7f - 1.4f * f;
    }
    return sign * magnitude;
}

bool reachable(float height, float range, bool ahead, float maxClimbRatio, float forwardSpeed) {
    if (height < 0.0f) return true;
    if (ahead && range < 1000.0f) return true;
    if (height / range < maxClimbRatio) return true;
    return height * 9.81f < 0.5f * sqr(forwardSpeed);
}

bool BurstTiming::stepBursts(float dt) {
    const bool trigger = firing;
    if (firing) {
        burstTimer -= dt;
        if (burstTimer < 0.0f) {
            pauseTimer = 0.3f + 0.1f * static_cast<float>(random());
            firing = false;
        }
    } else {
        pauseTimer -= dt;
        if (pauseTimer < 0.0f) {
            burstTimer = 0.3f + 0.3f * static_cast<float>(random());
            if (wantFire && aimHeldTime > 0.2f) firing = true;
        }
    }
    aimHeldTime = wantFire ? aimHeldTime + dt : 0.0f;
    wantFire = false;
    return trigger;
}

}  // namespace zelmora
