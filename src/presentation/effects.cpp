#include "presentation/effects.h"

#include <GL/glew.h>

#include <array>
#include <string>

#include "flight/aircraft.h"
#include "flight/engine.h"
#include "flight/resources.h"
#include "framework/entity.h"
#include "framework/mesh.h"
#include "framework/renderer.h"
#include "framework/shaders.h"
#include "framework/sound.h"
#include "presentation/aircraftRenderer.h"
#include "presentation/islandRenderer.h"
#include "presentation/particles.h"
#include "presentation/scene.h"
#include "presentation/viewGlobals.h"

namespace zelmora {

namespace {

// A mesh the effects ask the cache for once per world: a missing file is reported by its loader
// the first time and then quietly not drawn, instead of failing again every frame.
class EffectMesh {
public:
    explicit EffectMesh(const char* name) : name(name) {}
    Mesh* get() {
        if (!asked) mesh = getMesh(name);
        asked = true;
        return mesh;
    }
    bool firstUse() const { return !asked; }

private:
    const char* name;
    Mesh* mesh = nullptr;
    bool asked = false;
};

struct EffectMeshes : LevelPart {
    EffectMesh flame{"flame"};
    EffectMesh exhaust{"exhaust"};
};

EffectMeshes& effectMeshes() { return World::current().part<EffectMeshes>(); }

// The presentation's own draws, so that a seeded flight stays the same whether drawn or not.
float unitRandom() { return float(presentationRandom().random()); }
vector jitter() { return presentationRandom().randomVector(); }

template <size_t N>
const char* pick(const std::array<const char*, N>& names) {
    return names[presentationRandom().randomInt(uint32_t(N))];
}

// A one-shot at p; nothing to tune when there is no sound to hear.
template <class Tune>
void playAt(const char* name, vector p, Tune tune) {
    if (auto source = playSoundAt(name, p, false).lock()) tune(*source);
}

const std::array<const char*, 3> gunSounds{"gun1", "gun2", "gun3"};
// Shots of one gun heard at once. A fast gun fires every 0.05 s, and a report has faded by
// 30 dB after 0.2 s: the fourth shot before the newest is cut off under its attack, unheard.
constexpr size_t gunVoices = 4;
const std::array<const char*, 5> grenadeSounds{"79658_pendulaxon_grenade_1", "79659_pendulaxon_grenade_2",
                                               "79660_pendulaxon_grenade_3", "79661_pendulaxon_grenade_4",
                                               "79662_pendulaxon_grenade_5"};
const char* const distantExplosionSound = "87529__Wexlarmond4_01448_distant_big_explosion_2";

}  // namespace

void loadEffectSounds() {
    for (const char* name : gunSounds) loadSound(name);
    for (const char* name : grenadeSounds) loadSound(name);
    loadSound(distantExplosionSound);
}

namespace {

template <class T, class Handler>
void drain(std::vector<T>& queue, Handler handler) {
    // A handler never posts, but the queue is swapped out first all the same.
    std::vector<T> requests;
    requests.swap(queue);
    for (const T& r : requests) handler(r);
}

}  // namespace

std::vector<FlameData>& flameQueue() { return World::current().part<FlameQueue>().flames; }

void processEffectQueues() {
    drain(cannonFireQueue(), cannonFireEffect);
    drain(rocketExhaustQueue(), rocketExhaustEffect);
    drain(explosionQueue(), explosionEffect);
    drain(dustPuffQueue(), dustPuffEffect);
}

void cannonFireEffect(const CannonFireData& request) {
    const Entity* e = Entity::get(request.entityId);
    if (!e) return;
    const vector m = request.muzzle, d = request.direction;
    addFlame(*e, m);
    const vector p = e->localToWorld(m + d * 0.1f);
    playAt(pick(gunSounds), p, [&request](SoundSource& s) {
        s.limitVoices(request.entityId, gunVoices);
        s.setGain(2.0f);
        s.setPitch(0.8f + 0.04f * unitRandom());
        s.setReferenceDistance(10);
    });
    // Carried with the aircraft, thrown sideways away from its centre line and forwards along
    // the barrel.
    const vector v = e->localPointVelocity(m) + e->localToWorldDir({0, m.y, m.z}) * 6 + e->localToWorldDir(d) * 4;
    NewParticle smoke;
    smoke.position = p;
    smoke.life = 0.35f;
    smoke.colour = {0.95f, 0.95f, 0.95f};
    smoke.fadeStart = 0.65f;
    smoke.startSize = smoke.endSize = 0.5f;
    for (int i = 0; i < 10; ++i) {
        smoke.velocity = v + jitter() * 3;
        addParticle(smoke);
    }
}

void rocketExhaustEffect(const RocketExhaustData& request) {
    const Entity* e = Entity::get(request.entityId);
    if (!e) return;
    const vector p = e->localToWorld(request.position);
    const vector v = e->localPointVelocity(request.position);
    // A puff that starts small and fast grows and lags behind.
    NewParticle puff;
    puff.position = p;
    puff.life = 0.35f;
    puff.endSize = 0.5f;
    for (int i = 0; i < 15; ++i) {
        const float r = unitRandom() * 0.15f;
        puff.velocity = v * (0.85f + r) + jitter() * 2;
        puff.fadeStart = 0.3f - 2 * r;
        puff.startSize = 0.3f - 2 * r;
        addParticle(puff);
    }
}

void explosionEffect(const ExplosionData& request) {
    const bool big = request.big;
    playAt(pick(grenadeSounds), request.position, [big](SoundSource& s) {
        // It stays where it went off; the listener's own motion is heard against it.
        s.ownVelocity = true;
        s.setRolloffFactor(0.75f);
        if (big) {
            s.setPitch(0.6f);
            s.setReferenceDistance(100);
        }
    });
    playAt(distantExplosionSound, request.position, [big](SoundSource& s) {
        s.setPitch(big ? 0.8f + 0.2f * unitRandom() : 1 + 0.3f * unitRandom());
        s.setRolloffFactor(0.1f);
        if (big) s.setReferenceDistance(60);
    });
}

void dustPuffEffect(const DustPuffData& request) {
    NewParticle dust;
    dust.colour = islandDustColour();
    if (const Entity* island = Entity::registered(request.islandId))
        if (const auto* renderer = dynamic_cast<const IslandRenderer*>(island->renderer.get()))
            dust.colour = renderer->dustColour;
    // The dust slides along the surface.
    const vector v = request.velocity.without(request.normal);
    const float s = clamp(request.strength, 0.2f, 0.8f);
    dust.position = request.position;
    dust.life = request.strength / 3 + 0.3f;
    dust.alpha = s / 2;
    dust.fadeStart = 0.4f;
    dust.startSize = dust.endSize = s;
    for (int i = 0; i < 3; ++i) {
        dust.velocity = v * (0.5f + 0.5f * unitRandom()) + jitter() * 2;
        addParticle(dust);
    }
}

void initFlames() { flameQueue().clear(); }
void addFlame(const Entity& entity, vector offset) { flameQueue().push_back({offset, entity.id}); }
void clearFlames() { flameQueue().clear(); }

void expireFlames(float dt) {
    if (dt > 0) flameQueue().clear();
}

void drawFlames() {
    std::vector<FlameData>& flames = flameQueue();
    if (flames.empty()) return;
    Mesh* mesh = effectMeshes().flame.get();
    if (!mesh) return;
    useNoShader();
    glMatrixMode(GL_MODELVIEW);
    for (const FlameData& flame : flames) {
        const Entity* e = Entity::get(flame.entityId);
        if (!e) continue;
        glPushMatrix();
        multEntityTransform(*e);
        glTranslatef(flame.offset.x, flame.offset.y, flame.offset.z);
        mesh->drawPart("");
        glPopMatrix();
    }
}

void Exhaust::update(float dt, const Aircraft& aircraft) {
    if (dt < 0.001f) return;
    length = aircraft.engine->throttle * (1 + 0.2f * unitRandom());
    width = 0.9f + 0.2f * unitRandom();
    alpha = 0.23f + 0.1f * unitRandom();
}

std::vector<Exhaust> createExhausts(const AircraftResource& resource) {
    std::vector<Exhaust> exhausts;
    exhausts.reserve(resource.exhausts.size());
    for (const ExhaustData& point : resource.exhausts) exhausts.emplace_back(point.pos);
    return exhausts;
}

void fadeExhaustTail(Mesh& mesh) {
    const size_t corners = std::min(mesh.triangleVertices.size() / 3, mesh.triangleColours.size() / 4);
    for (size_t i = 0; i < corners; ++i)
        if (mesh.triangleVertices[3 * i] > 0.5f) mesh.triangleColours[4 * i + 3] = 0;
}

namespace {

// Beyond this the fog has taken all but a hundredth of a glow drawn at fog distance 1000.
constexpr float exhaustCullDistance = 5000;

Mesh* exhaustMesh() {
    EffectMesh& exhaust = effectMeshes().exhaust;
    const bool first = exhaust.firstUse();
    Mesh* mesh = exhaust.get();
    if (first && mesh) {
        fadeExhaustTail(*mesh);
        for (Mesh::Submesh* part : mesh->partOrder) part->compile();
    }
    return mesh;
}

}  // namespace

void loadEffectMeshes() {
    effectMeshes().flame.get();
    exhaustMesh();
}

void drawExhausts(const std::vector<Aircraft*>& aircraft, const Camera& camera) {
    // The program is fetched at the first glow to draw: a world of propeller aircraft needs
    // none.
    Mesh* mesh = nullptr;
    Shader* shader = nullptr;
    for (Aircraft* a : aircraft) {
        const AircraftRenderer* renderer = visibleAircraftRenderer(*a);
        if (!renderer || renderer->exhausts.empty()) continue;
        if (!mayBeSeen(camera, a->position(), a->radius, exhaustCullDistance)) continue;
        for (const Exhaust& exhaust : renderer->exhausts) {
            // At zero throttle there is nothing to see.
            if (!(exhaust.length > 0)) continue;
            if (!shader) {
                mesh = exhaustMesh();
                if (!mesh) return;
                setFogDistance(1000);
                shader = getShader("effect");
                shader->use();
                shader->setCamera(camera);
                shader->setInt("setup_for_particles", 0);
                glMatrixMode(GL_MODELVIEW);
            }
            glPushMatrix();
            multEntityTransform(*a);
            shader->setFloat("alpha_scale", exhaust.alpha);
            glTranslatef(exhaust.position.x, exhaust.position.y, exhaust.position.z);
            glScalef(1.3f * exhaust.length, exhaust.width, exhaust.width);
            mesh->drawPart("");
            glPopMatrix();
        }
    }
}

}  // namespace zelmora
