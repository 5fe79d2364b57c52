// The sounds an aircraft makes as it flies: the wind over it, by its total drag, and its engine,
// by throttle and speed. Both are looping positional sources that ride with their owner, face
// backward from the tail, and are quieter on the aircraft the camera follows so that it does not
// drown everything else.
//
// The sound system owns the sources; the renderers that make them keep std::weak_ptr handles.
// A source outlives its owner while its delayed stop travels, so the owner is only ever reached
// through its id, and its aerodynamic model and engine only once that id still resolves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/sound.h"
#include "framework/utils.h"

namespace zelmora {

class Aero;
class Engine;
class Entity;

// A looping source that rides with its owner (an aircraft or a rocket) while that resolves.
class OwnerSound : public SoundSource {
public:
    // The base update, then, while the owner resolves, the owner's place and the own laws.
    void update(const Camera& camera, float dt) final;

    int32_t ownerId;

protected:
    OwnerSound(const std::string& sample, const Entity& owner);
    // Silent and at the owner, then looping and playing unless the sounds are paused: made
    // last by the constructors, once the source's settings are in.
    void start(const Entity& owner);
    // Loudness, pitch and cone for this frame; `followed` when the camera follows the owner.
    virtual void follow(const Entity& owner, bool followed, float dt) = 0;
};

class WindSound : public OwnerSound {
public:
    WindSound(const std::string& sample, Entity& aircraft, Aero& aero);

    Aero* aero;

private:
    void follow(const Entity& owner, bool followed, float dt) override;
};

class EngineSound : public OwnerSound {
public:
    // `owner` is an aircraft or a rocket.
    EngineSound(const std::string& sample, Entity& owner, Engine& engine);

    Engine* engine;
    // So that engines of one type do not beat in unison: in [0.95, 1.05), from the
    // presentation's generator, so that a seeded flight stays the same whether heard or not.
    float pitchJitter;

private:
    void follow(const Entity& owner, bool followed, float dt) override;
};

// Each sound still live stops once the stop has travelled to the listener, and the handles go.
// Nothing happens to sounds already stopped or an empty list, so it may run twice.
void stopSounds(std::vector<std::weak_ptr<SoundSource>>& sounds);

// The laws, as plain numbers. `speedFraction` is the owner's forward speed over 200 units per
// second; `followed` means the camera follows the owner.

// Loudness of the wind over that much drag (newtons); none for a drag that is not a finite,
// non-negative number.
[[nodiscard]] float windGainTarget(float drag, bool followed);
[[nodiscard]] float windPitchTarget(float drag);
// The wind rises to its target at once and dies away by 5 per second of what is left.
[[nodiscard]] float windFollow(float current, float target, float dt);
// Loudness of an engine at that throttle; none for a throttle that is not finite.
[[nodiscard]] float engineGainTarget(float throttle, bool followed);
// The engine swells by at most 5 per second and cuts at once.
[[nodiscard]] float engineGainStep(float current, float target, float dt);
// A propeller's pitch rises little with power, a jet's a lot and with speed too; never below
// the lowest pitch, also when the owner falls tail first.
[[nodiscard]] float enginePitch(bool propeller, float throttle, float speedFraction, float jitter);
// How much of the sound is heard ahead of the owner: less the faster it flies.
[[nodiscard]] float windConeOuterGain(float speedFraction, bool followed);
[[nodiscard]] float engineConeOuterGain(float speedFraction);

// The lowest pitch either sound takes: OpenAL refuses a pitch that is not positive.
inline constexpr float lowestSoundPitch = 0.1f;

}  // namespace zelmora
