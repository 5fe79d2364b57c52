#include "pilots/turretAI.h"

#include "flight/aircraft.h"
#include "flight/cannon.h"
#include "framework/entity.h"
#include "pilots/target.h"

namespace zelmora {

namespace {
constexpr float reach = 800.0f;  // m
}

TurretAI::TurretAI(Turret& turret_) : carrier(turret_.parent), turret(turret_) {}

void TurretAI::update(float dt) {
    Cannon& gun = *turret.cannon;
    if (rethinkTimer < 0.0f) rethink(dt);
    rethinkTimer -= dt;
    const Target t = Target::intercept(turret, gun, targetId, 0.3f);
    gun.stopFiring();
    if (!t.valid) return;
    turret.aimAt(carrier.worldToLocalDir(t.worldDir));
    if (t.distance < reach && t.localDir.x < -0.99f) gun.startFiring();
}

void TurretAI::rethink(float) {
    chooseTarget("plane");
    rethinkTimer = 3.0f + 0.5f * static_cast<float>(random());
}

bool TurretAI::isEnemy(const Entity& a) const {
    const int ours = carrier.faction;
    return (ours == 1 && a.faction == 2) || (ours == 2 && a.faction == 1);
}

void TurretAI::chooseTarget(const std::string& kind) {
    if (!Entity::get(targetId)) targetId = 0;
    std::vector<Aircraft*> enemies;
    std::vector<Aircraft*> inReach;
    const vector here = turret.position();
    const vector mountNormal = carrier.localToWorldDir(turret.mountDir);
    for (Aircraft* a : liveAircraft()) {
        if (!isEnemy(*a) || a->aircraftType != kind) continue;
        enemies.push_back(a);
        const vector d = a->position() - here;
        const float distance = length(d);
        if (dot(d / distance, mountNormal) >= turret.coneCos && distance <= reach) {
            inReach.push_back(a);
        }
    }
    if (!inReach.empty()) {
        setTarget(randomPick(inReach)->id);
    } else if (targetId == 0 && !enemies.empty()) {
        setTarget(randomPick(enemies)->id);
    }
}

void TurretAI::setTarget(int id) { targetId = id; }

Aircraft* TurretAI::randomPick(const std::vector<Aircraft*>& list) const {
    return list[randomInt(static_cast<uint32_t>(list.size()))];
}

}  // namespace zelmora
