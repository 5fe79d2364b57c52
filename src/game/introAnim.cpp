#include "game/introAnim.h"

#include "flight/aircraft.h"
#include "flight/engine.h"
#include "flight/resources.h"
#include "framework/entity.h"
#include "framework/sound.h"
#include "framework/utils.h"
#include "game/zelmora.h"
#include "pilots/ai.h"
#include "pilots/variousAI.h"
#include "presentation/cameras.h"
#include "presentation/scene.h"
#include "presentation/view.h"

namespace zelmora {

namespace {

// The master volume of the menus, under the engines' full volume of the first pass. The view's
// menuVolume takes its place once the view exists.
constexpr float titleMenuVolume = 0.1f;
constexpr float cruiseThrottle = 0.75f;
constexpr float maxReturnClimb = 50.0f;  // m/s back towards the cruising height
constexpr float hoverBank = 0.85f;
constexpr float hoverClimb = 65.0f;  // m/s

bool hovered(const MenuHover& hover, TitleItem item) { return hover[static_cast<int>(item)]; }

// The aircraft's own computer pilot: every aircraft gets exactly one when it is made.
AI* pilotOf(Aircraft* aircraft) { return aircraft ? dynamic_cast<AI*>(aircraft->ai.get()) : nullptr; }

// One aircraft of the pair at full throttle, flying along -X at 200 m/s.
Aircraft* launch(AircraftResource& type, vector position) {
    Aircraft* aircraft = createAircraft(type);
    if (!aircraft) return nullptr;
    aircraft->setVelocity({-200, 0, 0});
    aircraft->setPosition(position);
    if (aircraft->engine) aircraft->engine->throttle = 1.0f;
    return aircraft;
}

}  // namespace

int nextIntroPhase(int phase, float elapsed, float blendElapsed) {
    if (phase == 0 && elapsed > trackingSeconds) return 1;
    if (phase == 1 && blendElapsed >= transitionSeconds) return 2;
    return phase;
}

IntroCameraChoice introCameraFor(int phase) {
    if (phase == 0) return IntroCameraChoice::tracking;
    if (phase == 1) return IntroCameraChoice::transition;
    return IntroCameraChoice::intro;
}

IntroSteering introSteering(const MenuHover& hover, float altitude, float height) {
    IntroSteering steering;
    steering.climbRate = clamp(altitude - height, -maxReturnClimb, maxReturnClimb);
    if (hovered(hover, TitleItem::howToFly)) steering.bank = hoverBank;
    if (hovered(hover, TitleItem::freeFlight)) steering.bank = -hoverBank;
    if (hovered(hover, TitleItem::credits)) steering.climbRate = hoverClimb;
    if (hovered(hover, TitleItem::quit)) steering.climbRate = -hoverClimb;
    return steering;
}

bool startsIntroBurst(bool missionsHovered, bool& burstArmed) {
    if (!missionsHovered) {
        burstArmed = true;
        return false;
    }
    const bool starts = burstArmed;
    burstArmed = false;
    return starts;
}

IntroAnim::IntroAnim(Zelmora& g) : game(g) {
    game.clearLevel();
    game.runScript("intro");
    setSoundVolume(0, 0);
    setSoundVolume(1, 0.5f);
    introCamera = std::make_shared<IntroCamera>();
    trackingCamera = std::make_shared<TrackingCamera>();
    trackingCamera->fov = 60;
    // 5 m below the cruising height: the pair passes it 10 to 25 m to the side about 1.5 s on.
    trackingCamera->position = {0, cruiseAltitude - 5, 0};
    useCamera(IntroCameraChoice::tracking);
    AircraftResource* meteor = getAircraftResource("meteor");
    if (!meteor) return;
    Aircraft* leader = launch(*meteor, {300, cruiseAltitude, -25});
    if (!leader) return;
    leadId = leader->id;
    introCamera->follow(*leader);
    trackingCamera->track(*leader);
    orderCruise();
    // The pair's pilots are the ones their aircraft were made with: a second pilot would fly
    // the same controls against the first.
    if (Aircraft* second = launch(*meteor, {320, cruiseAltitude, -10})) {
        wingmanId = second->id;
        if (AI* pilot = pilotOf(second)) pilot->formation(leadId, {-40, 0, 15});
    }
}

Aircraft* IntroAnim::lead() const { return Entity::getAs<Aircraft>(leadId); }
Aircraft* IntroAnim::wingman() const { return Entity::getAs<Aircraft>(wingmanId); }

SimpleAutopilotAI* IntroAnim::leadAutopilot() const {
    AI* pilot = pilotOf(lead());
    // After "go_down" or a lesson's order the leader flies another behaviour: leave it be.
    return pilot ? dynamic_cast<SimpleAutopilotAI*>(pilot->behaviour.get()) : nullptr;
}

void IntroAnim::orderCruise() {
    if (AI* pilot = pilotOf(lead())) pilot->simpleAutopilot(0, cruiseAltitude, cruiseThrottle, false);
}

void IntroAnim::useCamera(IntroCameraChoice choice) {
    if (choice == IntroCameraChoice::transition && !transitionCamera) {
        transitionCamera = makeTransitionCamera(trackingCamera, introCamera, transitionSeconds);
        if (Aircraft* leader = lead()) {
            transitionCamera->track(*leader);
            transitionCamera->follow(*leader);
        }
    }
    if (choice == IntroCameraChoice::tracking) filming = trackingCamera;
    else if (choice == IntroCameraChoice::transition) filming = transitionCamera;
    else filming = introCamera;
    // The scene films with it from here on, unless somebody (the console's `inhabit`) has put
    // the scene on an aircraft of its own since the level began.
    if (game.view && game.view->scene && game.view->scene->externalCamera) game.view->scene->camera = filming;
}

void IntroAnim::restart() {
    if (phase == 2) useCamera(IntroCameraChoice::intro);
    orderCruise();
    setSoundVolume(titleMenuVolume, 1.0f);
    panCamera(0.06f);
}

void IntroAnim::panCamera(float height) { introCamera->panTo({0, height, 0}, 0.4f); }

void IntroAnim::update(float t) {
    elapsed += t;
    if (phase == 1) blendElapsed += t;
    const int next = nextIntroPhase(phase, elapsed, blendElapsed);
    if (next != phase) {
        phase = next;
        useCamera(introCameraFor(phase));
        if (phase == 1) setSoundVolume(titleMenuVolume, 0.5f);
    }
    steer(t);
}

void IntroAnim::steer(float) {
    SimpleAutopilotAI* autopilot = leadAutopilot();
    if (!autopilot) return;
    if (startsIntroBurst(hovered(menuHover, TitleItem::missions), burstArmed)) {
        autopilot->firing = true;
        autopilot->burstTimer = 0.3f + 0.3f * static_cast<float>(random());
    }
    const IntroSteering steering = introSteering(menuHover, autopilot->altitude, lead()->position().y);
    autopilot->bank = steering.bank;
    autopilot->climbRate = steering.climbRate;
}

void IntroAnim::holdAltitude() {
    if (SimpleAutopilotAI* autopilot = leadAutopilot()) {
        autopilot->holdAltitude = true;
        autopilot->altitude = cruiseAltitude;
    }
}

void IntroAnim::removeWingman() {
    if (Aircraft* second = wingman()) second->alive = false;
    wingmanId = 0;
}

}  // namespace zelmora
