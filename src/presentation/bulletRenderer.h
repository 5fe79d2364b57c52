// Bullet tracers: once a real-time frame (also while paused) every bullet becomes one line
// segment in a single vertex array, drawn as additive lines with a bright point at each head.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "flight/world.h"

namespace zelmora {

class Bullet;
class Camera;

// The tracer geometry of the level. The arrays grow to the most bullets seen and never shrink;
// between rebuilds the last geometry is drawn, so paused bullets keep their tracers.
class BulletGeometry : public LevelPart {
public:
    // Head then tail of every bullet: six floats a bullet; head then tail colour: eight.
    void rebuild(const std::unordered_map<int32_t, Bullet*>& bullets);
    // The old level's tracers are not drawn in the new one.
    void clearLevel() override { count = 0; }

    int32_t count = 0;
    std::vector<float> vertices;
    std::vector<float> colours;
};

[[nodiscard]] BulletGeometry& bulletGeometry();
void updateBulletGeometry(const std::unordered_map<int32_t, Bullet*>& bullets);
void drawBullets(const Camera& camera);

}  // namespace zelmora
