#include "presentation/aircraftRenderer.h"

#include "flight/resources.h"

namespace zelmora {

namespace {
const std::string noPart = "null";
}  // namespace

PropellerPose propellerPose(const PropellorData& data, float throttle, float angle, float phase) {
    PropellerPose pose;
    if (throttle < propellerBlurThrottle) {
        pose.part = &data.slowPart;
        pose.angle = angle + phase;
    } else {
        // The blur disc turns slowly, so that it reads as a disc and not as strobing blades.
        pose.part = &data.fastPart;
        pose.angle = angle * 0.03f;
    }
    if (*pose.part == noPart) pose.part = nullptr;
    return pose;
}

ExplosionLook explosionLook(float explosionTime, float explosionDuration) {
    return {1 - explosionTime / explosionDuration, explosionTime * 20};
}

std::optional<ShadowLook> shadowLook(float height, float radius, float cameraDistance) {
    if (!(radius > 0)) return std::nullopt;
    const float fade = clamp(1 - 0.25f * height / radius, 0, 1);
    return ShadowLook{1.3f * radius * fade, 0.1f * fade, clamp(cameraDistance / 500, 0, 1)};
}

}  // namespace zelmora
