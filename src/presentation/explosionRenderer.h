// Explosion sparks: one cloud of spark lines with a point at each outer end, made once and drawn
// for every explosion at its place, grown with its age to its radius and fading out.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

namespace zelmora {

class Camera;
class Explosion;

inline constexpr int32_t sparkCount = 50;

// The shared spark cloud: per spark an outer point p inside the unit sphere, then 0.2 p; the
// light colours (a, a, a, b) outside, (0.7, 0.5, 0.5, 0) inside; the wreck colours darker.
struct SparkGeometry {
    std::vector<float> vertices;
    std::vector<float> colours;
    std::vector<float> wreckColours;
};

[[nodiscard]] const SparkGeometry& sparkGeometry();
// Makes the cloud anew (once, when the scene is created).
void initExplosionGeometry();

// How one explosion looks at its age: the scale of the unit cloud and the opacity. The age is
// taken within the duration: in its last frame an explosion may be a little past it.
struct SparkLook {
    float scale = 0;
    float alpha = 1;
};
[[nodiscard]] SparkLook sparkLook(float age, float duration, float radius);

void drawExplosions(const std::list<Explosion*>& explosions, const Camera& camera);
void drawExplosion(const Explosion& e);

}  // namespace zelmora
