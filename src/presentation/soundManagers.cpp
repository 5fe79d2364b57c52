#include "presentation/soundManagers.h"

#include <algorithm>
#include <cmath>

#include "flight/aero.h"
#include "flight/engine.h"
#include "framework/camera.h"
#include "framework/entity.h"

namespace zelmora {

namespace {

float finiteOrZero(float x) { return std::isfinite(x) ? x : 0.0f; }

// What is left of a louder or higher sound after dt: never below nothing, even after a long
// frame.
float decayed(float current, float dt) { return current * std::max(0.0f, 1 - 5 * dt); }

// The tail points along local +X (the nose is -X): the sound goes out mainly behind.
void followOwner(SoundSource& sound, const Entity& owner) {
    sound.setDirection(owner.localToWorldDir({1, 0, 0}));
    sound.setVelocity(owner.velocity());
    sound.setPosition(owner.position());
}

float speedFractionOf(const Entity& owner) { return owner.forwardSpeed() / 200; }

}  // namespace

void stopSounds(std::vector<std::weak_ptr<SoundSource>>& sounds) {
    for (const auto& handle : sounds)
        if (auto sound = handle.lock()) sound->stopDelayed();
    sounds.clear();
}

float windGainTarget(float drag, bool followed) {
    if (!(drag >= 0) || !std::isfinite(drag)) return 0;
    const float g = 0.8f * std::sqrt(drag / 50000);
    return followed ? g / 2 : g;
}

float windPitchTarget(float drag) {
    return clamp(finiteOrZero(drag) / 60000 + 0.6f, lowestSoundPitch, 1.75f);
}

float windFollow(float current, float target, float dt) {
    return current > target ? decayed(current, dt) : target;
}

float engineGainTarget(float throttle, bool followed) {
    const float t = std::max(0.0f, finiteOrZero(throttle));
    return followed ? t * 0.4f : t;
}

float engineGainStep(float current, float target, float dt) {
    return current < target ? moveTowards(current, target, 5 * dt) : target;
}

float enginePitch(bool propeller, float throttle, float speedFraction, float jitter) {
    const float t = finiteOrZero(throttle), s = finiteOrZero(speedFraction);
    const float pitch = propeller ? 0.8f + 0.3f * t + 0.05f * s : 0.5f + 1.7f * t + s;
    return std::max(lowestSoundPitch, finiteOrZero(pitch * jitter));
}

float windConeOuterGain(float speedFraction, bool followed) {
    return clamp(1 - finiteOrZero(speedFraction), followed ? 0.4f : 0.2f, 1);
}

float engineConeOuterGain(float speedFraction) {
    return clamp(1 - finiteOrZero(speedFraction), 0.05f, 1);
}

OwnerSound::OwnerSound(const std::string& sample, const Entity& owner)
    : SoundSource(soundBuffer(sample)), ownerId(owner.id) {}

// Silent and at its owner before it plays: the mixer may render a frame as soon as it plays,
// and a source still at full gain at the origin would sound there for it.
void OwnerSound::start(const Entity& owner) {
    ownVelocity = true;
    setGain(0);
    followOwner(*this, owner);
    setLooping();
    if (!soundsPaused) play();
}

void OwnerSound::update(const Camera& camera, float dt) {
    SoundSource::update(camera, dt);
    const Entity* owner = Entity::get(ownerId);
    if (!owner) return;
    // Placed first: an owner that moved far since the last frame is not heard at its old place
    // at the new loudness.
    followOwner(*this, *owner);
    follow(*owner, camera.followedId == ownerId, dt);
}

WindSound::WindSound(const std::string& sample, Entity& aircraft, Aero& aero_)
    : OwnerSound(sample, aircraft), aero(&aero_) {
    setRolloffFactor(1.5f);
    setConeInnerAngle(70);
    setConeOuterAngle(160);
    setConeOuterGain(0.2f);
    start(aircraft);
}

void WindSound::follow(const Entity& owner, bool followed, float dt) {
    const float drag = aero->totalDrag;
    setGain(windFollow(gain, windGainTarget(drag, followed), dt));
    // A pitch that decays past the lowest one would be refused by OpenAL.
    setPitch(std::max(lowestSoundPitch, windFollow(pitch, windPitchTarget(drag), dt)));
    setConeOuterGain(windConeOuterGain(speedFractionOf(owner), followed));
}

EngineSound::EngineSound(const std::string& sample, Entity& owner, Engine& engine_)
    : OwnerSound(sample, owner),
      engine(&engine_),
      pitchJitter(0.95f + 0.1f * float(presentationRandom().random())) {
    setReferenceDistance(70);
    setRolloffFactor(0.4f);
    setConeInnerAngle(70);
    setConeOuterAngle(120);
    start(owner);
}

void EngineSound::follow(const Entity& owner, bool followed, float dt) {
    const float s = speedFractionOf(owner);
    setGain(engineGainStep(gain, engineGainTarget(engine->throttle, followed), dt));
    setPitch(enginePitch(engine->hasPropPower, engine->throttle, s, pitchJitter));
    setConeOuterGain(engineConeOuterGain(s));
}

}  // namespace zelmora
