// The player's wingman, "Red 2": the aircraft named by the player's aircraft's pilot as its
// wingman. The flight manager turns the three wingman keys into orders, lets the wingman answer
// on the radio when ordered, hit, or when its target is destroyed or goes down, calls out newly
// seen enemies, sends a wingman that lost its target back into formation and writes its panel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "framework/messenger.h"

namespace zelmora {

class AI;
class Aircraft;
class Player;
class TextOverlay;

class FlightManager {
public:
    explicit FlightManager(Player& player);
    virtual ~FlightManager() = default;

    virtual void orderWait();
    virtual void orderFormation();
    virtual void orderAttackMyTarget();
    // Resolves the player's aircraft's wingman anew; false without one.
    virtual bool findWingman();
    // A new inbox and nobody seen yet; the old inbox leaves the bus as it is let go.
    virtual void reset();
    virtual void update(float dt);
    virtual void scheduleScan();
    virtual void scanForBandits();
    virtual void updatePanel(TextOverlay& panel);

    // The wingman as last found, while it is still about; never a pointer kept across a clear.
    [[nodiscard]] Aircraft* wingman() const;
    // The panel text: "Red 2", status, range and clock position; empty without a wingman.
    [[nodiscard]] std::string panelText();

    Player& player;
    int32_t wingmanId = 0;
    std::shared_ptr<Messenger> messenger;
    std::unordered_set<int32_t> knownAircraft;  // seen within the call-out range this level
    float scanTimer = -1;                        // seconds to the next bandit scan

private:
    // The wingman's pilot, found anew; null without a wingman.
    AI* wingmanPilot();
    // Says the line with the wingman's name and call sign before it, with the click.
    void say(const Aircraft& w, const std::string& line) const;
    void hear(const Aircraft& w, const Announcement& announcement);
};

}  // namespace zelmora
