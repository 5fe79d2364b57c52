#include "pilots/avoidanceAI.h"

#include <cmath>

namespace zelmora {

namespace {
double preciseDot(vector a, vector b) {
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}
}  // namespace

float timeToCollision(vector relativePosition, vector relativeVelocity, float reach,
                      float horizon) {
    if (length(relativePosition) < reach) return 0.0f;
    // Solved in double: over a 5 s look-ahead the terms of the discriminant reach 1e12 and
    // cancel, which single precision cannot resolve.
    const double a = preciseDot(relativeVelocity, relativeVelocity);
    const double b = 2.0 * preciseDot(relativeVelocity, relativePosition);
    const double c = preciseDot(relativePosition, relativePosition) - double(reach) * reach;
    const double d = b * b - 4.0 * a * c;
    if (d < 0.0) return -1.0f;
    const double root = std::sqrt(d);
    const double lo = (-b - root) / (2.0 * a);
    const double hi = (-b + root) / (2.0 * a);
    if (lo > 0.0 && lo < horizon) return static_cast<float>(lo);
    if (hi > 0.0 && hi < horizon) return static_cast<float>(hi);
    return -1.0f;
}

}  // namespace zelmora
