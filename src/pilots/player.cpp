#include "pilots/player.h"

#include <algorithm>
#include <cmath>

#include "flight/aircraft.h"
#include "flight/trapeze.h"
#include "framework/globals.h"
#include "framework/utils.h"
#include "pilots/ai.h"
#include "pilots/flightManager.h"
#include "pilots/targetManager.h"

namespace zelmora {

Player::Player()
    : targetManager(std::make_unique<TargetManager>(*this)),
      flightManager(std::make_unique<FlightManager>(*this)) {}

Player::~Player() = default;

Aircraft* Player::aircraft() const { return Entity::getAs<Aircraft>(aircraftId); }

void Player::setAircraft(Aircraft* a) {
    reset();
    aircraftId = a ? a->id : 0;
}

void Player::update(float dt) {
    if (aircraftId != 0 && !aircraft()) aircraftId = 0;
    if (aircraft()) {
        flightManager->update(dt);
        // Cleared after every pilot update: the flag says "this frame" to the player's side.
        if (AI* pilot = aircraft() ? pilotOf(*aircraft()) : nullptr) pilot->goingDown = false;
    }
    updateBlackout(dt);
}

void Player::reset() {
    aircraftId = 0;
    targetManager->clear();
    flightManager->reset();
    updateBlackout(0);
}

float GForce::tunnelVision() const { return std::max(0.6f * redout, 1.1f * blackout); }

GForce gForceAfter(GForce levels, float g, float dt) {
    if (!std::isfinite(g)) g = 1.0f;
    levels.redout += clamp(0.3f * (-g - 3.0f), 0.0f, 2.0f) * dt;
    levels.redout = clamp(levels.redout - 0.3f * dt, 0.0f, 1.0f);
    levels.blackout += clamp(0.1f * (g - 6.0f), 0.0f, 1.0f) * dt;
    levels.blackout = clamp(levels.blackout - 0.15f * dt, 0.0f, 0.85f);
    return levels;
}

void Player::updateBlackout(float dt) {
    const Aircraft* own = aircraft();
    GForce levels;
    if (own) levels = gForceAfter({blackout, redout}, own->gLoad, dt);
    blackout = levels.blackout;
    redout = levels.redout;
    zelmora::blackout = levels.blackout;
    zelmora::redout = levels.redout;
    tunnelVision = levels.tunnelVision();
}

void Player::setHookTarget() {
    Aircraft* own = aircraft();
    AI* pilot = own ? pilotOf(*own) : nullptr;
    const Aircraft* aimed = targetManager->targetAircraft();
    Trapeze* trapeze = aimed ? aimed->trapeze() : nullptr;
    if (!pilot || !trapeze) return;
    pilot->hookTargetId = aimed->id;
    pilot->hookTrapeze = trapeze;
}

}  // namespace zelmora
