#include "pilots/targetManager.h"

#include <algorithm>

#include "flight/aircraft.h"
#include "framework/camera.h"
#include "framework/globals.h"
#include "framework/textOverlay.h"
#include "pilots/ai.h"
#include "pilots/player.h"

namespace zelmora {

namespace {

// Nothing further than 60 degrees from the view direction is picked by looking.
constexpr float lookCosine = 0.5f;

}  // namespace

void TargetManager::clear() {
    setTarget(nullptr);
    tabHeld = false;
    heldTime = 0;
}

void TargetManager::update(float dt, const Camera* camera) {
    if (tabHeld) selectNearestCentre(dt, camera);
}

void TargetManager::updateInfo(TextOverlay& panel) {
    infoText = infoFor();
    panel.setText(infoText);
}

std::string TargetManager::infoFor() const {
    const Aircraft* aimed = targetAircraft();
    const Aircraft* own = player.aircraft();
    if (!aimed || !own) return "";
    std::string text = aimed->name + "\n" + rangeText(*own, *aimed) + "\n" +
                       clockPositionText(*own, *aimed, true) + "\n";
    const AI* pilot = pilotOf(*aimed);
    if (pilot && pilot->order == "go_down") text += "(going down)\n";
    return text;
}

void TargetManager::tabPressed() {
    tabHeld = true;
    // Without a target the hold counts as long already: the look picks one at once.
    heldTime = hasTarget ? 0.0f : 1.0f;
}

void TargetManager::tabReleased() {
    tabHeld = false;
    if (heldTime < tapTime) setTarget(nullptr);
}

void TargetManager::selectNearestCentre(float dt, const Camera* camera) {
    heldTime += dt;
    if (heldTime < tapTime || !camera) return;
    const Aircraft* own = player.aircraft();
    float best = lookCosine;
    const Aircraft* chosen = nullptr;
    for (const Aircraft* a : liveAircraft()) {
        if (a == own) continue;
        // An aircraft at the camera's own place has no direction: normalize leaves it zero.
        const float c = dot(normalize(a->position() - camera->position), camera->forward);
        if (c > best) {
            best = c;
            chosen = a;
        }
    }
    setTarget(chosen);
}

void TargetManager::cycle(int step) {
    const Aircraft* own = player.aircraft();
    if (!own) return;
    const std::vector<Aircraft*>& live = liveAircraft();
    const int n = static_cast<int>(live.size());
    const Aircraft* current = hasTarget ? targetAircraft() : nullptr;
    const auto found = current ? std::find(live.begin(), live.end(), current) : live.end();
    const Aircraft* chosen = nullptr;
    if (found != live.end()) {
        // Steps of any size wrap both ways.
        auto at = [&](int i) { return live[static_cast<size_t>(((i % n) + n) % n)]; };
        int j = static_cast<int>(found - live.begin()) + step;
        chosen = at(j);
        if (chosen == own) {
            chosen = at(j + step);
            if (chosen == own) chosen = nullptr;
        }
    } else if (n > 1) {
        chosen = live[0] == own ? live[1] : live[0];
    }
    setTarget(chosen);
}

void TargetManager::setTarget(const Aircraft* aircraft) {
    selectedId = aircraft ? aircraft->id : 0;
    hasTarget = selectedId != 0;
}

Entity* TargetManager::target() const { return hasTarget ? Entity::get(selectedId) : nullptr; }

int32_t TargetManager::targetId() const { return hasTarget ? selectedId : 0; }

Aircraft* TargetManager::targetAircraft() const { return dynamic_cast<Aircraft*>(target()); }

}  // namespace zelmora
