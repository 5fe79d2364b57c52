// Guns and the bullets they fire. A gun cycles through its barrels while its trigger is held;
// every shot posts a muzzle effect, and every shot (or every third, for fast guns) also makes a
// real bullet: a long thin box that explodes on its first real contact.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/entity.h"
#include "framework/utils.h"

namespace zelmora {

struct CannonData;

class Cannon {
public:
    // shooterIdOverride 0: the bullets carry the owner's id; a turret passes its carrier's id so
    // that its bullets ignore the carrier.
    Cannon(const CannonData& data, Entity& owner, int32_t shooterIdOverride);

    void startFiring();
    void stopFiring();
    // Once a frame; fires at most one shot per frame, none while paused (dt 0).
    void update(float dt);
    void spawnBullet(vector barrel);
    void fire();

    bool hasGuns = false;
    Entity& owner;
    std::vector<vector> barrels;  // muzzle points in the owner's frame
    vector dir;                   // firing direction in the owner's frame
    float muzzleSpeed = 0;        // m/s
    std::string kind;
    float spread = 6;  // m/s of random velocity
    int32_t barrelIndex = 0;
    int32_t cycle = 1;        // shots per real bullet
    int32_t shotCounter = 0;  // shots left until the next real bullet
    bool firing = false;
    float interval = 0.6f;  // s between shots
    float timer = 0;        // s until the gun may fire again
    float bulletLength = 80;
    int32_t shooterId = 0;
    int32_t faction = 0;
};

class Bullet : public Entity {
public:
    Bullet(int32_t shooterId, float length);

    void destroy() override;
    void update(float dt) override;
    void collide(Entity& other) override;
    void setEnemyColours();
    // Spent at once: the geometry goes out of the collision search, so a bullet that hit in one
    // physics step cannot hit again in the remaining steps of the frame.
    void kill();

    int32_t shooterId = 0;
    float age = 0;  // s
    float length = 80;
    std::array<float, 4> headColour{1, 1, 0.85f, 1};
    std::array<float, 4> tailColour{1, 1, 0.85f, 1};
};

// Every bullet that exists, by entity id (the current world's); the registry owns them.
[[nodiscard]] std::unordered_map<int32_t, Bullet*>& bullets();

Bullet* createBullet(int32_t shooterId, float length);

inline constexpr float bulletMass = 0.13f;  // kg
inline constexpr float bulletLifetime = 2.0f;  // s
inline constexpr float bulletDamage = 4.0f;

}  // namespace zelmora
