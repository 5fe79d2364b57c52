// The radar on the rim of the head-up display's clock face: one small triangle per other live
// aircraft in its horizontal direction, coloured by faction, pointing out past the rim for one
// far away and in from just inside it for one near, with the selected target outlined.
//
// It draws nothing by itself: the clock face calls it with its frame set up, centred on the own
// aircraft in world axes (+Y up) and scaled so that the rim lies at radius 1.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "framework/utils.h"

namespace zelmora {

class Aircraft;
class Entity;

// Farther than this (units, in 3-D) a blip points outward from the rim; at it and nearer, inward.
inline constexpr float radarNearRange = 1500;

struct RadarColour {
    float r = 1, g = 1, b = 1;
};
// Faction 0 yellow, 2 red, every other white.
[[nodiscard]] RadarColour radarColour(int32_t faction);
// The blips' and the target outline's alpha for the clock face's alpha.
[[nodiscard]] inline float radarBlipAlpha(float clockAlpha) { return 3.5f * clockAlpha; }
[[nodiscard]] inline float radarOutlineAlpha(float clockAlpha) { return 2 * clockAlpha; }

// Where a blip goes for an aircraft at `relative` to the own one (world axes): the bearing in
// degrees about +Y from +Z toward +X, the height difference ignored, and the triangle before it
// is turned by it: the tip first, then the left and the right corner, all at y 0. None for a
// relative position that is not finite (nothing is drawn rather than a NaN handed to GL).
struct RadarBlip {
    float bearing = 0;
    bool outward = false;
    std::array<vector, 3> corners;
};
[[nodiscard]] std::optional<RadarBlip> radarBlip(vector relative);

class Radar {
public:
    virtual ~Radar() = default;
    // Every live aircraft but `self`, in list order, then the outline of `target` (the player's
    // selected target, none for no target), also when it is no longer in the live list.
    virtual void draw(const Aircraft& self, const Entity* target, float clockAlpha);
    virtual void drawBlip(vector relative);
    virtual void drawBlipOutline(vector relative);
};

}  // namespace zelmora
