// The player's target: chosen by cycling through the live aircraft with two keys, or by holding
// Tab to take the aircraft nearest the centre of the view (a short tap drops it). Held as an id
// and resolved on every use, so a destroyed or removed target simply stops being returned.
#pragma once

#include <cstdint>
#include <string>

namespace zelmora {

class Aircraft;
class Camera;
class Entity;
class Player;
class TextOverlay;

class TargetManager {
public:
    explicit TargetManager(Player& player) : player(player) {}
    virtual ~TargetManager() = default;

    virtual void clear();
    // In real time, also while paused; a scene without a camera picks nothing.
    virtual void update(float dt, const Camera* camera);
    virtual void updateInfo(TextOverlay& panel);
    virtual void tabPressed();
    virtual void tabReleased();
    virtual void selectNearestCentre(float dt, const Camera* camera);
    // +1 (key q) or -1 (key a) through the live aircraft, skipping the player's own.
    virtual void cycle(int step);
    virtual void setTarget(const Aircraft* aircraft);
    // None once the target is dead, disabled or removed.
    [[nodiscard]] virtual Entity* target() const;
    // The id even when it no longer resolves.
    [[nodiscard]] virtual int32_t targetId() const;
    // The target as an aircraft, when it still is one.
    [[nodiscard]] Aircraft* targetAircraft() const;

    // The panel text: name, range, clock position, and "(going down)" when it is.
    [[nodiscard]] std::string infoFor() const;

    int32_t selectedId = 0;
    bool hasTarget = false;  // false exactly when selectedId is 0
    Player& player;
    bool tabHeld = false;
    float heldTime = 0;       // seconds Tab has been held
    float tapTime = 0.2f;     // a shorter hold is a tap
    std::string infoText;
};

}  // namespace zelmora
