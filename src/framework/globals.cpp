#include "framework/globals.h"

#include <algorithm>
#include <cmath>

#include "framework/entity.h"
#include "framework/utils.h"

namespace zelmora {

namespace {
// Beyond this angle above or below the observer's horizon the clock text adds "high" or "low".
constexpr float highOrLow = pi / 8;
// Far beyond the world's edge, and well inside what a long holds.
constexpr float largestRange = 1e9f;
}  // namespace

std::string rangeText(const Entity& from, const Entity& to) {
    const float distance = length(to.position() - from.position());
    // A place the physics has lost has no range to print, and no number goes to lround that it
    // cannot round.
    if (!std::isfinite(distance)) return "? yards";
    return std::to_string(std::lround(std::min(distance, largestRange) / 100) * 100) + " yards";
}

std::string clockPositionText(const Entity& observer, const Entity& other, bool capitalised) {
    const vector offset = other.position() - observer.position();
    const float angle = heading(offset) - heading(observer.forward());
    const long hour = std::lround(angle * 12 / (2 * pi));
    long n = ((hour % 12) + 12) % 12;
    if (n == 0) n = 12;

    std::string text;
    if (n >= 1 && n <= 5) text = capitalised ? "Right, " : "right, ";
    if (n >= 7 && n <= 11) text = capitalised ? "Left, " : "left, ";
    text += std::to_string(n) + " o'clock";
    const float e = elevation(offset);
    if (e > highOrLow) text += " high";
    if (e < -highOrLow) text += " low";
    return text;
}

}  // namespace zelmora
