// The gunner of one gun turret: picks an enemy plane every 3 to 3.5 s, preferring one inside the
// turret's cone and within 800 m, swings the barrels towards it with a little lead and holds the
// trigger while the aim is good. It knows no orders; its side is the carrier's faction.
#pragma once

#include <string>
#include <vector>

#include "flight/turret.h"

namespace zelmora {

class Aircraft;

class TurretAI : public TurretGunner {
public:
    explicit TurretAI(Turret& turret);

    void update(float dt) override;
    virtual void rethink(float dt);
    // Only factions 1 and 2 are enemies, either way round.
    [[nodiscard]] virtual bool isEnemy(const Entity& a) const;
    virtual void chooseTarget(const std::string& kind);
    virtual void setTarget(int id);
    [[nodiscard]] virtual Aircraft* randomPick(const std::vector<Aircraft*>& list) const;

    int targetId = 0;
    Aircraft& carrier;
    Turret& turret;
    float rethinkTimer = -1.0f;
};

}  // namespace zelmora
