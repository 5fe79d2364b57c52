// The computer pilot of one aircraft: the current order with its behaviour and status text,
// the target, and the layers that may fly the aircraft each frame (collision avoidance, climb
// to safety, a take-off from an island, spin recovery, the order's behaviour). It also
// watches whether its aircraft is going down, re-thinks its target every 3 to 3.5 s and tells
// friends from enemies.
#pragma once

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "flight/aircraft.h"
#include "framework/utils.h"

namespace zelmora {

class AvoidanceAI;
class ClimbToSafetyAI;
class LowLevelAI;
class SimpleAutopilotAI;
class SpinRecoveryAI;
class Trapeze;
class Waypoint;

class AI : public Pilot {
public:
    explicit AI(Aircraft& aircraft);
    ~AI() override;

    void update(float dt) override;
    virtual void checkGoingDown(float dt);
    // Slow, sinking and yawing: a damaged aircraft so for five seconds is going down.
    [[nodiscard]] bool spinning() const;
    virtual void rethink(float dt);

    // Order operations: each replaces the behaviour and writes the order and status text.
    virtual void goDown();
    virtual void autopilot();
    virtual void simpleAutopilot(float bank, float altitude, float throttle, bool holdAltitude);
    virtual void formation(int leaderId, vector offset);
    virtual void rocketAttack();  // attacks the entity already in targetId
    virtual void attack();        // likewise
    virtual void waitFor(int leaderId);
    // The order, behaviour and target stay; a burst under way ends.
    virtual void deactivate();

    virtual void setTarget(int entityId);
    // Recorded for the console; no behaviour flies waypoints.
    virtual void addWaypoint(Waypoint& waypoint);
    // Same faction (neutral is a friend of neutral).
    [[nodiscard]] virtual bool isFriend(const Entity& other) const;
    // Only factions 1 and 2 are enemies, either way round.
    [[nodiscard]] virtual bool isEnemy(const Entity& other) const;
    virtual void chooseEnemy(const std::string& kind);
    // Whether the enemy's pilot is after a friend of ours, other than us, that has no guns.
    [[nodiscard]] bool attacksAnUnarmedFriend(const Aircraft& enemy) const;
    [[nodiscard]] virtual Aircraft* randomPick(const std::vector<Aircraft*>& list) const;

    // Whether "going_down" has been announced for this aircraft; unlike `goingDown`, which the
    // player's update clears every frame, it is never cleared, so the word goes out once.
    [[nodiscard]] bool announcedGoingDown() const override { return goingDownAnnounced; }

    // `hookTrapeze` while the aircraft it belongs to is still about, else null.
    [[nodiscard]] Trapeze* hookedTrapeze() const;

    Aircraft& aircraft;
    std::unique_ptr<LowLevelAI> behaviour;
    std::unique_ptr<AvoidanceAI> avoidance;
    std::unique_ptr<ClimbToSafetyAI> climbToSafety;
    std::unique_ptr<SpinRecoveryAI> spinRecovery;
    // Flies the take-off run, wings level and climbing, while the wheels are down to leave an
    // island it came to rest on; null otherwise.
    std::unique_ptr<SimpleAutopilotAI> takeOff;
    bool active = false;
    bool controlsTaken = false;
    bool goingDown = false;
    float fallingTime = 0.0f;
    float timeSinceHitReport = 100.0f;
    std::vector<int> neighbourIds;  // rebuilt every frame by the avoidance space
    std::vector<float> neighbourDistances;  // squared, beside neighbourIds (the space's own)
    std::string statusText;
    std::string order;
    float rethinkTimer = -1.0f;
    int targetId = 0;
    int wingmanId = 0;
    int hookTargetId = 0;
    // The hook target's first trapeze. It belongs to another aircraft, which may be gone by
    // the next frame: read it through `hookedTrapeze`.
    Trapeze* hookTrapeze = nullptr;
    std::vector<std::string> waypointNames;

private:
    void replaceBehaviour(std::unique_ptr<LowLevelAI> next, std::string orderWord,
                          std::string status);
    [[nodiscard]] std::string attackStatus() const;
    void switchToGuns();
    void takeOffOnWheels(bool stoppedUpright, float dt);

    bool goingDownAnnounced = false;
    // Touched an island since it last flew faster than its going-down speed.
    bool stoppedByIsland = false;
    float timeClearOfIslands = 0.0f;  // s without touching an island
    bool inBehaviourUpdate = false;
};

// The AI of an aircraft, or null for one without (no pilot factory was installed). Inline: the
// pilots and the avoidance sweep ask it of every aircraft several times a frame.
[[nodiscard]] inline AI* pilotOf(const Aircraft& aircraft) {
    Pilot* pilot = aircraft.ai.get();
    if (!pilot) return nullptr;
    // Every pilot of the game is a plain AI: comparing the type spares the cast's search of the
    // class tree.
    if (typeid(*pilot) == typeid(AI)) return static_cast<AI*>(pilot);
    return dynamic_cast<AI*>(pilot);
}
[[nodiscard]] inline AI* pilotOf(const Entity& entity) {
    if (!isAircraft(entity)) return nullptr;
    return pilotOf(static_cast<const Aircraft&>(entity));
}

// Makes every new aircraft's computer pilot an `AI` and every new turret's gunner a `TurretAI`.
void installPilots();

}  // namespace zelmora
