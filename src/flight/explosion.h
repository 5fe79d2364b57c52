// Explosions: short-lived visual and acoustic events where a bullet or rocket struck or an
// aircraft blew up. They push and damage nothing; they drift with the velocity they were given.
#pragma once

#include <list>

#include "framework/entity.h"
#include "framework/utils.h"

namespace zelmora {

class Explosion : public Entity {
public:
    explicit Explosion(bool big);

    void destroy() override;
    void update(float dt) override;

    float age = 0;       // s
    float duration = 1;  // s
    bool big = false;
    bool aircraftDestroyed = false;  // the break-up of a small aircraft: drawn in other colours
};

// Every existing explosion, oldest first; the explosion drawing walks it.
[[nodiscard]] std::list<Explosion*>& explosionList();
void initExplosionList();

// Safe inside the collision pass: an explosion has a body but no geometry, so nothing is added to
// the locked space.
Explosion* spawnExplosion(vector pos, bool big, vector velocity);

}  // namespace zelmora
