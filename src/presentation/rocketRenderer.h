// The look of a rocket in flight: its model through the "aircraft" program, its smoke trail and
// its motor sound.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "framework/renderer.h"
#include "presentation/trail.h"

namespace zelmora {

class Camera;
class Rocket;
class SoundSource;
struct AircraftResource;

class RocketRenderer : public Renderer, public TrailOwner {
public:
    explicit RocketRenderer(Rocket& rocket);
    // With its rocket: the trail is let go to fade and the motor stops once its sound has
    // travelled.
    ~RocketRenderer() override;

    void update(float dt, Camera& camera) override;
    // Part "main" at the rocket's transform; nothing without a mesh.
    int32_t render() override;

    const AircraftResource& resource;
    // The motor; the sound system owns it.
    std::vector<std::weak_ptr<SoundSource>> sounds;
};

[[nodiscard]] std::unique_ptr<RocketRenderer> createRocketRenderer(Rocket& rocket);
// Every rocket made from now on gets its renderer; the game calls it at start-up.
void installRocketRenderer();

// Depth test and face culling on, the "aircraft" program untinted and whole (not blown apart,
// whatever the last aircraft drawn was), then every rocket in list order.
void drawRockets(const std::list<Rocket*>& rockets, const Camera& camera);

}  // namespace zelmora
