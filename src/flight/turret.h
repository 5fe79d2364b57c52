// Gun turrets of airships: entities of their own that ride on their carrier (copying its motion
// every frame instead of being simulated), each with its own gun and its own gunner, who may turn
// the barrels anywhere inside a cone around the mount's normal.
#pragma once

#include <functional>
#include <memory>

#include "flight/cannon.h"
#include "flight/world.h"
#include "framework/entity.h"
#include "framework/utils.h"

namespace zelmora {

class Aircraft;
struct AircraftResource;
struct TurretData;
class Turret;

// The gunner that chooses targets, aims and pulls the trigger. The pilots layer provides it
// through the factory, so that the flight layer does not reach up into it.
class TurretGunner {
public:
    virtual ~TurretGunner() = default;
    virtual void update(float dt) = 0;
};
void setTurretGunnerFactory(TurretGunnerFactory factory);

class Turret : public Entity {
public:
    Turret(const AircraftResource& resource, Aircraft& parent);

    void update(float dt) override;
    // localDir in the carrier's frame; taken only strictly inside the cone. A direction that is
    // zero, not finite or exactly along the mount normal (which leaves the barrels' roll
    // undefined) is refused as well.
    void aimAt(vector localDir);
    void followParent();

    const AircraftResource& resource;
    Aircraft& parent;
    vector mountPos;  // carrier's model frame
    vector mountDir;  // the turret's up axis and the centre of its cone, carrier's frame
    vector aimDir;    // the barrels' direction, carrier's frame
    float coneCos = 1;
    std::unique_ptr<Cannon> cannon;
    std::unique_ptr<TurretGunner> ai;
};

// Null, with a printed line, when the turret's own resource cannot be loaded.
Turret* createTurret(const TurretData& data, Aircraft& parent);

}  // namespace zelmora
