#include "presentation/trail.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "flight/aero.h"
#include "flight/aircraft.h"
#include "flight/damage.h"
#include "flight/resources.h"
#include "flight/rockets.h"
#include "flight/world.h"
#include "framework/camera.h"
#include "framework/entity.h"
#include "framework/shaders.h"
#include "presentation/aircraftRenderer.h"
#include "presentation/viewGlobals.h"

namespace zelmora {

namespace {
// The level's detached trails: a level part, so that the level clear frees them.
class DetachedTrails : public LevelPart {
public:
    void clearLevel() override { trails.clear(); }
    std::list<std::unique_ptr<Trail>> trails;
};

void setVertex(VertexData& v, vector p) {
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
}

void setColour(VertexData& v, const TrailColour& c) {
    v.r = c[0];
    v.g = c[1];
    v.b = c[2];
    v.a = c[3];
}

}  // namespace

void collectShownSegments(const std::vector<VertexData>& segments, std::vector<VertexData>& shown) {
    shown.clear();
    appendShownSegments(segments, shown);
}

void appendShownSegments(const std::vector<VertexData>& segments, std::vector<VertexData>& shown) {
    for (size_t i = 0; i + 1 < segments.size(); i += 2)
        if (segments[i].a > 0 || segments[i + 1].a > 0) shown.insert(shown.end(), {segments[i], segments[i + 1]});
}

Trail::Trail(const Entity& owner, const AircraftResource& type)
    : points(type.trailPoints),
      wingIndices(type.trailPointWings),
      interval(type.trailInterval),
      minSpeed(type.trailMinSpeed),
      colour(type.trailColour) {
    wingIndices.resize(points.size(), -1);
    // A ring of no rows has nowhere to write its first row: such a trail has no points at all
    // and draws nothing.
    length = std::max(type.trailLength, 0);
    pointCount = length > 0 ? static_cast<int32_t>(points.size()) : 0;
    vertices.resize(2 * static_cast<size_t>(pointCount) * static_cast<size_t>(length));
    tip.resize(2 * static_cast<size_t>(pointCount));
    lifetime = static_cast<float>(length) * interval;
    // A colour of alpha 0 gives an infinite step: nothing fades.
    fadeStep = colour[3] > 0 ? lifetime / colour[3] : INFINITY;
    init(owner);
}

void Trail::init(const Entity& owner) {
    head = 0;
    timer = 0;
    fadeTimer = 0;
    std::fill(vertices.begin(), vertices.end(), VertexData{});
    std::fill(tip.begin(), tip.end(), VertexData{});
    for (int32_t i = 0; i < pointCount; ++i) {
        const vector p = owner.localToWorld(points[i]);
        setVertex(newerEnd(0, i), p);
        setVertex(olderEnd(0, i), p);
    }
}

vector Trail::worldPoint(const Entity& owner, vector localPoint, float lagFactor) const {
    return owner.localToWorld(localPoint) - owner.localPointVelocity(localPoint) * (lag * lagFactor);
}

void Trail::update(const Entity& owner, const Aero* aero, const Component* core, float dt) {
    timer += dt;
    if (timer > interval) {
        timer -= interval;
        addSegment(owner, aero, core);
    } else {
        moveHead(owner);
    }
    fade(dt);
    updateTip(owner);
}

void Trail::moveHead(const Entity& owner) {
    for (int32_t i = 0; i < pointCount; ++i) setVertex(newerEnd(head, i), worldPoint(owner, points[i], 1));
}

void Trail::updateTip(const Entity& owner) {
    for (int32_t i = 0; i < pointCount; ++i) {
        setVertex(tip[2 * i], worldPoint(owner, points[i], 1));
        setVertex(tip[2 * i + 1], worldPoint(owner, points[i], 0.85f));
    }
}

// A wing index the aircraft does not have counts as no wing's: the segment always survives.
float Trail::segmentChance(const Aero* aero, int32_t point) const {
    const int32_t w = wingIndices[point];
    if (!aero || w < 0 || w >= static_cast<int32_t>(aero->wings.size())) return 1.05f;
    const Wing& wing = aero->wings[w];
    const float health = wing.component ? wing.component->health : 1.0f;
    return std::min(1 - aero->wingForces(static_cast<size_t>(w)).stall, health) + 0.05f;
}

TrailColour segmentColour(const TrailColour& trailColour, bool smoke, bool onWing, int32_t a,
                          int32_t r, float chance, float speedFactor) {
    TrailColour c = smoke ? trailSmokeColour : trailColour;
    if (!onWing && !smoke) a = 0;
    if (onWing) {
        if (static_cast<float>(r) > chance * 20) a = 0;
        a = static_cast<int32_t>(static_cast<float>(a) * speedFactor);
    }
    c[3] = static_cast<uint8_t>(static_cast<int32_t>(c[3]) * a / 255);
    return c;
}

void Trail::addSegment(const Entity& owner, const Aero* aero, const Component* core) {
    if (pointCount == 0) return;
    const bool smoke = core && core->health < trailSmokeHealth;
    const float s = clamp((zelmora::length(owner.velocity()) - minSpeed) / minSpeed, 0, 1);
    const int32_t next = head + 1 == this->length ? 0 : head + 1;
    RandomGenerator& random = presentationRandom();
    for (int32_t i = 0; i < pointCount; ++i) {
        const int32_t a = 85 + static_cast<int32_t>(random.randomInt(170));
        const bool onWing = wingIndices[i] >= 0;
        const int32_t r = onWing ? static_cast<int32_t>(random.randomInt(20)) : 0;
        const TrailColour c = segmentColour(colour, smoke, onWing, a, r, onWing ? segmentChance(aero, i) : 0, s);
        VertexData& older = olderEnd(next, i);
        older = newerEnd(head, i);
        if (c[3] == 0) setColour(older, c);
        VertexData& newer = newerEnd(next, i);
        setVertex(newer, worldPoint(owner, points[i], 1));
        setColour(newer, c);
        setColour(tip[2 * i], c);
    }
    head = next;
}

void Trail::fade(float dt) {
    fadeTimer += dt;
    if (fadeTimer > fadeStep) {
        fadeTimer -= fadeStep;
        decrementAlpha();
    }
}

void Trail::decrementAlpha() {
    for (VertexData& v : vertices)
        if (v.a > 0) --v.a;
}

void Trail::collectShown(std::vector<VertexData>& shown) const {
    appendShownSegments(vertices, shown);
    appendShownSegments(tip, shown);
}

void restartTrail(const Entity& owner) {
    if (auto* holder = dynamic_cast<TrailOwner*>(owner.renderer.get()); holder && holder->trail)
        holder->trail->init(owner);
}

std::list<std::unique_ptr<Trail>>& detachedTrails() { return World::current().part<DetachedTrails>().trails; }

void detachTrail(std::unique_ptr<Trail> trail) {
    // Without a world there is no level for the trail to fade in.
    if (!trail || !World::exists()) return;
    trail->age = 0;
    detachedTrails().push_back(std::move(trail));
}

void initTrails() { (void)detachedTrails(); }

void clearTrails() { detachedTrails().clear(); }

void updateTrails(float dt) {
    std::list<std::unique_ptr<Trail>>& trails = detachedTrails();
    for (const auto& trail : trails) {
        trail->fade(dt);
        trail->age += dt;
    }
    trails.remove_if([](const std::unique_ptr<Trail>& t) { return t->age >= t->lifetime; });
}

void setupTrailDrawing(const Camera& camera) {
    setLineWidth(3);
    setFogDistance(4000);
    Shader* shader = getShader("effect");
    shader->use();
    shader->setFloat("alpha_scale", 1);
    shader->setInt("setup_for_particles", 0);
    shader->setCamera(camera);
}

namespace {
// Every trail's shown segments go to the driver in one call: the software renderer sets up
// each call's state and program anew, which cost more than the few hundred lines themselves
// when each trail had its own. Nothing at all is set up for a frame without a shown segment.
class TrailBatch {
public:
    explicit TrailBatch(const Camera& c) : camera(c) { shown.clear(); }
    TrailBatch(const TrailBatch&) = delete;
    TrailBatch& operator=(const TrailBatch&) = delete;
    ~TrailBatch() { draw(); }
    void add(const Trail* trail) {
        if (trail) trail->collectShown(shown);
    }

private:
    void draw() {
        if (shown.empty()) return;
        setupTrailDrawing(camera);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(VertexData), &shown[0].x);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(VertexData), &shown[0].r);
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(shown.size()));
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    const Camera& camera;
    // Kept from frame to frame, to save allocations (main thread only).
    static inline std::vector<VertexData> shown;
};

void addAircraftTrails(TrailBatch& batch, const std::vector<Aircraft*>& aircraft) {
    for (Aircraft* a : aircraft)
        if (auto* renderer = dynamic_cast<AircraftRenderer*>(a->renderer.get()); renderer && renderer->visible)
            batch.add(renderer->trail.get());
}

void addRocketTrails(TrailBatch& batch, const std::list<Rocket*>& rockets) {
    for (Rocket* rocket : rockets)
        if (auto* owner = dynamic_cast<TrailOwner*>(rocket->renderer.get())) batch.add(owner->trail.get());
}

void addDetachedTrails(TrailBatch& batch) {
    for (const auto& trail : detachedTrails()) batch.add(trail.get());
}
}  // namespace

void drawTrails(const std::vector<Aircraft*>& aircraft, const std::list<Rocket*>& rockets, const Camera& camera) {
    TrailBatch batch(camera);
    addAircraftTrails(batch, aircraft);
    addRocketTrails(batch, rockets);
    addDetachedTrails(batch);
}

}  // namespace zelmora
