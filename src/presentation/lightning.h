// Lightning: jagged bolts that strike the cloud sea round the camera while a storm is on, live
// 0.3 s and, seen near enough ahead, light the sky for a moment (`lightningFlash`). The bolts
// and the storm's countdown are level state, a part of the world; the storm's pace (the console's
// `lightning`) outlives level clears.
#pragma once

#include <cstdint>
#include <vector>

#include "flight/world.h"
#include "framework/utils.h"

namespace zelmora {

class Camera;

// One bolt: a polyline from its top to its foot made by midpoint displacement.
class Lightning {
public:
    void start(vector from, vector to, int32_t depth);
    void update(float dt);
    void generate(vector from, vector to, int32_t depth);
    [[nodiscard]] vector displaceMidpoint(vector a, vector b) const;

    std::vector<vector> points;  // segments + 1, top first
    int32_t depth = 0;
    int32_t segments = 0;
    float age = 0;
    float life = 0.3f;
    bool finished = true;  // nothing to draw until started
};

class LightningStorm : public LevelPart {
public:
    // The bolts go; the next storm strike comes one full interval after the clear.
    void clearLevel() override;
    // The first finished bolt, or a new one at the end of the list.
    Lightning& newBolt();
    void strike(const Camera& camera, float minDistance, float maxDistance);
    void update(const Camera& camera, float dt);
    // The line arrays from the live bolts, growing only.
    void rebuildLines();
    void draw(const Camera& camera);

    std::vector<Lightning> bolts;
    std::vector<float> vertices;  // GL_LINES, 3 floats a vertex
    std::vector<float> colours;   // RGBA a vertex
    int32_t vertexCount = 0;
    float stormInterval = 0.25f;  // mean seconds between strikes; 0 or less: no storm
    float strikeCountdown = 1.0f;
};

// The current world's storm.
[[nodiscard]] LightningStorm& lightningStorm();

void clearLightning();
void strikeLightning(const Camera& camera, float minDistance, float maxDistance);
void updateLightning(const Camera& camera, float dt);
void drawLightning(const Camera& camera);
// The console's `lightning f`: f strikes a second, none below 0.001.
void setStormRate(float strikesPerSecond);

// The flash of a strike at distance d within the ring: at most 0.2, only from the nearer half.
[[nodiscard]] float strikeFlash(float distance, float minDistance, float maxDistance);
// Whether a point lies within about 45.6 degrees of the camera's view.
[[nodiscard]] bool strikeSeen(const Camera& camera, vector point);

}  // namespace zelmora
