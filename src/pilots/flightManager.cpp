#include "pilots/flightManager.h"

#include "flight/aircraft.h"
#include "flight/rockets.h"
#include "framework/globals.h"
#include "framework/textOverlay.h"
#include "framework/utils.h"
#include "pilots/ai.h"
#include "pilots/player.h"
#include "pilots/radio.h"
#include "pilots/targetManager.h"

namespace zelmora {

namespace {

// 40 m behind the leader and 40 m towards its right.
constexpr vector formationSlot{-40, 0, -40};
constexpr float banditRange = 5000.0f;
// At most one "I'm hit!" in this many seconds.
constexpr float hitReportInterval = 4.0f;

}  // namespace

FlightManager::FlightManager(Player& player) : player(player), messenger(newMessenger()) {}

Aircraft* FlightManager::wingman() const { return Entity::getAs<Aircraft>(wingmanId); }

bool FlightManager::findWingman() {
    wingmanId = 0;
    const Aircraft* own = player.aircraft();
    const AI* pilot = own ? pilotOf(*own) : nullptr;
    if (!pilot) return false;
    if (Entity::getAs<Aircraft>(pilot->wingmanId)) wingmanId = pilot->wingmanId;
    return wingmanId != 0;
}

void FlightManager::say(const Aircraft& w, const std::string& line) const {
    radioSay(w.pilotName + " (Red 2): " + line, true);
}

AI* FlightManager::wingmanPilot() {
    Aircraft* w = findWingman() ? wingman() : nullptr;
    return w ? pilotOf(*w) : nullptr;
}

void FlightManager::orderWait() {
    AI* pilot = wingmanPilot();
    if (!pilot) return;
    if (pilot->order == "wait") return say(pilot->aircraft, "Still waiting.");
    pilot->waitFor(player.aircraft()->id);
    say(pilot->aircraft, "Got you, standing by.");
}

void FlightManager::orderFormation() {
    AI* pilot = wingmanPilot();
    if (!pilot) return;
    if (pilot->order == "formation") return say(pilot->aircraft, "Keeping formation.");
    pilot->formation(player.aircraft()->id, formationSlot);
    pilot->targetId = 0;
    say(pilot->aircraft, "Joining formation.");
}

void FlightManager::orderAttackMyTarget() {
    AI* pilot = wingmanPilot();
    Entity* target = Entity::get(player.targetManager->selectedId);
    if (!pilot || !target || pilot->isFriend(*target)) return;
    const Aircraft& w = pilot->aircraft;
    pilot->setTarget(target->id);
    const auto* aimed = dynamic_cast<const Aircraft*>(target);
    // A wingman without rockets would be switched to guns at its next re-think and sent back
    // into formation: the order would be void, so it attacks with guns from the start.
    const bool rockets = w.rocketRack && w.rocketRack->remaining > 0;
    if (aimed && aimed->aircraftType == "airship" && rockets)
        pilot->rocketAttack();
    else
        pilot->attack();
    say(w, "Attacking your target.");
}

void FlightManager::reset() {
    // Letting the old inbox go takes it off the bus, also outside a level clear.
    messenger = newMessenger();
    knownAircraft.clear();
    wingmanId = 0;
}

void FlightManager::update(float dt) {
    if (scanTimer < 0) scheduleScan();
    scanTimer -= dt;
    // The inbox is read every frame, so that a wingman who joins later hears nothing stale.
    std::deque<Announcement> heard = messenger->drain();
    if (!findWingman()) return;
    Aircraft& w = *wingman();
    for (const Announcement& announcement : heard) hear(w, announcement);
    const AI* pilot = pilotOf(w);
    if (pilot && pilot->order == "choose_enemy_plane") orderFormation();
}

void FlightManager::hear(const Aircraft& w, const Announcement& announcement) {
    // Each line may change the wingman's state, so it is looked up anew for every word.
    AI* pilot = pilotOf(w);
    if (!pilot) return;
    const std::string& word = announcement.message;
    if (word == "bullet_hit" && announcement.sourceId == w.id) {
        if (pilot->timeSinceHitReport <= hitReportInterval) return;
        say(w, "I'm hit!");
        pilot->timeSinceHitReport = 0;
    } else if (pilot->targetId != 0 && announcement.sourceId == pilot->targetId) {
        if (word == "destroyed") say(w, "Got him.");
        if (word == "going_down") say(w, "He's going down.");
    }
}

void FlightManager::scheduleScan() {
    // The call-outs are chatter: their timing draws from the presentation's generator, so that a
    // seeded flight goes the same with or without a player listening.
    scanTimer = 1.0f + static_cast<float>(presentationRandom().random());
    scanForBandits();
}

void FlightManager::scanForBandits() {
    const Aircraft* own = player.aircraft();
    if (!own) return;
    const AI* pilot = pilotOf(*own);
    for (const Aircraft* a : liveAircraft()) {
        if (knownAircraft.contains(a->id)) continue;
        if (length(a->position() - own->position()) > banditRange) continue;
        // Once seen, never called out later, even when a wingman joins afterwards.
        knownAircraft.insert(a->id);
        if (!pilot || !pilot->isEnemy(*a) || !findWingman()) continue;
        const std::string kind = a->aircraftType == "airship" ? "Airship" : "Bandit";
        say(*wingman(), kind + ", " + clockPositionText(*own, *a, false) + ".");
    }
}

std::string FlightManager::panelText() {
    if (!findWingman()) return "";
    const Aircraft& w = *wingman();
    const Aircraft& own = *player.aircraft();
    const AI* pilot = pilotOf(w);
    return "Red 2\n" + (pilot ? pilot->statusText : std::string()) + "\n" + rangeText(own, w) +
           "\n" + clockPositionText(own, w, true);
}

void FlightManager::updatePanel(TextOverlay& panel) { panel.setText(panelText()); }

}  // namespace zelmora
