// The look of an aircraft: its model with moving control surfaces, propellers, undercarriage,
// wheels, turrets and the rockets on the rack; its shadow on the island below; and the debug
// lines of its aerodynamic forces.
#pragma once

#include <optional>
#include <string>

#include "framework/utils.h"

namespace zelmora {

struct PropellorData;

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
