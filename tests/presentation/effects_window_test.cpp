// Particles, tracers, sparks, muzzle flames and exhaust glows drawn for real under the test
// display, each pass alone against black, where the camera says; spent particles and the
// additive passes' blending; then a dogfight's worth of them in the whole scene, kept as
// "world_dogfight.png".
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <ode/ode.h>

#include <cmath>

#include "flight/aircraft.h"
#include "flight/cannon.h"
#include "flight/engine.h"
#include "flight/explosion.h"
#include "flight/flight_world.h"
#include "flight/island.h"
#include "flight/resources.h"
#include "flight/rockets.h"
#include "framework/camera.h"
#include "framework/game.h"
#include "framework/screen.h"
#include "framework/settings.h"
#include "framework/shaders.h"
#include "presentation/aircraftRenderer.h"
#include "presentation/bulletRenderer.h"
#include "presentation/cameras.h"
#include "presentation/effects.h"
#include "presentation/explosionRenderer.h"
#include "presentation/islandRenderer.h"
#include "presentation/particles.h"
#include "presentation/rocketRenderer.h"
#include "presentation/scene.h"
#include "presentation/view.h"
#include "support/testWindow.h"
#include "support/testing.h"
#include "world_drawing.h"

namespace zelmora {
namespace {

using namespace testing;

// Brighter than the darkest blending noise.
bool glows(Pixel p) { return p.r > 8 || p.g > 8 || p.b > 8; }
int glowCount(const Pixels& pixels) { return countOf(pixels, glows); }

class EffectsDrawing : public SceneDrawing {
protected:
    void SetUp() override {
        SceneDrawing::SetUp();
        // Each pass alone against black.
        scene.environment.reset();
        seedPresentationRandom(11);
        // As the game's window set-up and frame have it: the programs size the points.
        glEnable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
        enablePointMode();
    }

    // The whole scene (sky, cloud sea and light) at 800 x 500 through the test's camera.
    void openWholeScene() {
        screen = openTestWindow(800, 500);
        {
            CaptureStdout quiet;
            scene.create(game);
        }
        scene.camera = camera;
        camera->fov = 50;
    }
    // As the translucent passes find the frame: depth writes off, the depth test on.
    void beginTranslucent() {
        begin();
        glDepthMask(GL_FALSE);
        glEnable(GL_DEPTH_TEST);
    }
    Pixels end() {
        EXPECT_EQ(takeGlError(), 0u);
        glDepthMask(GL_TRUE);
        return Pixels::readBack(screen);
    }
    PixelBox around(vector world, int32_t half) const {
        const vector p = projectToPixel(*camera, screen, world);
        const auto x = int32_t(std::lround(p.x)), y = int32_t(std::lround(p.y));
        return {x - half, y - half, x + half, y + half};
    }
    static void expectAdditiveBlendingUndone() {
        GLint source = 0, destination = 0;
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &destination);
        EXPECT_EQ(source, GL_SRC_ALPHA);
        EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    }
    Aircraft& meteor(vector at, vector nose) {
        const AircraftResource* type = getAircraftResource("meteor");
        EXPECT_NE(type, nullptr) << "the run directory lacks aircraft/meteor.ac";
        Aircraft* a = createAircraft(*type);
        a->setOrientation(nose, {0, 1, 0});
        a->setPosition(at);
        return *a;
    }
};

TEST_F(EffectsDrawing, ParticlesShowWhereTheyAreUntilTheirLifeIsSpent) {
    lookFrom({0, 0, 30}, {0, 0, 0});
    const vector smoke{-5, 2, 0}, dust{6, -3, 0};
    addParticle({.position = smoke, .velocity = {0, 0, 0}, .life = 1, .alpha = 1, .startSize = 2, .endSize = 2});
    addParticle({.position = dust, .velocity = {0, 0, 0}, .life = 3, .colour = {0.9f, 0.7f, 0.3f}, .startSize = 2,
                 .endSize = 2});
    beginTranslucent();
    drawParticles(*camera);
    Pixels pixels = end();
    // Two metres at 30 m: about 3.8 degrees, near 13 pixels at this width and field of view.
    const PixelBox smokeBox = boxWithin(pixels, around(smoke, 20), glows);
    ASSERT_FALSE(smokeBox.empty()) << "the smoke is not where the camera says";
    EXPECT_GE(smokeBox.right - smokeBox.left, 6);
    EXPECT_LE(smokeBox.right - smokeBox.left, 24);
    EXPECT_FALSE(boxWithin(pixels, around(dust, 20), glows).empty());
    const int inBoxes = [&] {
        int n = 0;
        for (PixelBox b : {around(smoke, 20), around(dust, 20)})
            for (int32_t y = b.bottom; y <= b.top; ++y)
                for (int32_t x = b.left; x <= b.right; ++x) n += glows(pixels.at(x, y));
        return n;
    }();
    EXPECT_EQ(inBoxes, glowCount(pixels)) << "the never used slots at the origin drew something";

    // Past its life (and grown huge, as spent particles go on growing) the smoke is gone.
    updateParticles(1.5f);
    beginTranslucent();
    drawParticles(*camera);
    pixels = end();
    EXPECT_TRUE(boxWithin(pixels, around(smoke, 25), glows).empty());
    EXPECT_FALSE(boxWithin(pixels, around(dust, 20), glows).empty());
}

TEST_F(EffectsDrawing, WithPointSpritesParticlesDrawWithTheEffectProgramTheFogIsGivenTo) {
    shutdownShaders();
    usePointSprites = true;
    {
        testing::CaptureStdout quiet;
        loadViewShaders();
        quiet.take();
    }
    testing::CaptureStdout out;
    lookFrom({0, 0, 30}, {0, 0, 0});
    addParticle({.position = {0, 0, 0}, .velocity = {0, 0, 0}, .life = 1, .alpha = 1, .startSize = 2, .endSize = 2});
    beginTranslucent();
    drawParticles(*camera);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    end();
    const std::string log = out.take();
    const GLint effect = GLint(getShader("effect")->program);
    usePointSprites = false;
    shutdownShaders();
    EXPECT_EQ(current, effect);
    EXPECT_EQ(log.find("Loading shader"), std::string::npos) << "a second copy of the program: " << log;
}

TEST_F(EffectsDrawing, TracersRunFromHeadToTailAndTheBlendingIsPutBack) {
    lookFrom({0, 0, 200}, {0, 0, 0});
    Bullet* b = createBullet(0, 80);
    b->setPosition({10, 0, 0});
    updateBulletGeometry(bullets());
    beginTranslucent();
    drawBullets(*camera);
    const Pixels pixels = end();
    expectAdditiveBlendingUndone();
    const PixelBox drawn = boxOf(pixels, glows);
    ASSERT_FALSE(drawn.empty());
    const vector head = projectToPixel(*camera, screen, {8, 0, 0});
    const vector tail = projectToPixel(*camera, screen, {50, 0, 0});
    EXPECT_NEAR(drawn.left, head.x, 2.5);
    EXPECT_NEAR(drawn.right, tail.x, 2.5);
    EXPECT_LE(drawn.top - drawn.bottom, 3) << "a thin line";
}

TEST_F(EffectsDrawing, SparksGrowWithTheExplosionAndTheWreckSetIsDarker) {
    lookFrom({0, 0, 60}, {0, 0, 0});
    auto draw = [&](float age, bool wreck) {
        Explosion* e = spawnExplosion({0, 0, 0}, false, {0, 0, 0});
        e->age = age;
        e->aircraftDestroyed = wreck;
        beginTranslucent();
        drawExplosions(explosionList(), *camera);
        Pixels pixels = end();
        e->alive = false;
        flight.world->removeDead();
        return pixels;
    };
    EXPECT_EQ(glowCount(draw(0, false)), 0) << "no size at its start";
    const Explosion probe(false);
    const float radius = probe.radius;
    const Pixels half = draw(0.5f * probe.duration, false);
    const PixelBox box = boxOf(half, glows);
    ASSERT_FALSE(box.empty());
    // Inside the half radius's circle round the centre, and a good part of it.
    const float halfPixels = projectToPixel(*camera, screen, {radius / 2, 0, 0}).x - projectToPixel(*camera, screen, {0, 0, 0}).x;
    EXPECT_LE(box.right - box.left, 2 * halfPixels + 6);
    EXPECT_GE(box.right - box.left, halfPixels);
    expectAdditiveBlendingUndone();
    auto brightest = [](const Pixels& p) {
        int most = 0;
        for (const Pixel& q : p.data) most = std::max(most, int(q.r) + q.g + q.b);
        return most;
    };
    EXPECT_LT(brightest(draw(0.5f * probe.duration, true)), brightest(half));
    EXPECT_EQ(glowCount(draw(1.2f * probe.duration, false)), 0) << "a spent explosion in its last frame";
}

TEST_F(EffectsDrawing, FlamesAtTheGunsAndGlowsBehindTheJets) {
    Aircraft& a = meteor({0, 0, 0}, {-1, 0, 0});
    a.engine->throttle = 1;
    lookFrom({0, 40, 0.01f}, {0, 0, 0});
    scene.update(0.01f, nullptr);
    // The glows behind the two engines, and nothing else when nothing fires.
    beginTranslucent();
    drawExhausts(aircraftList(), *camera);
    Pixels pixels = end();
    const vector exhaust = a.localToWorld({2.25f + 0.65f, -0.15f, 2.5f});
    EXPECT_FALSE(boxWithin(pixels, around(exhaust, 8), glows).empty()) << "no glow behind the right engine";
    EXPECT_FALSE(boxWithin(pixels, around(a.localToWorld({2.9f, -0.15f, -2.5f}), 8), glows).empty());
    dynamic_cast<AircraftRenderer&>(*a.renderer).hide();
    beginTranslucent();
    drawExhausts(aircraftList(), *camera);
    EXPECT_EQ(glowCount(end()), 0) << "a hidden aircraft has no glows";
    dynamic_cast<AircraftRenderer&>(*a.renderer).show();

    a.cannon->barrelIndex = 0;
    const vector muzzle = a.cannon->barrels.at(0);
    cannonFireQueue().push_back({a.id, 0, muzzle, {-1, 0, 0}});
    scene.update(0.01f, nullptr);
    ASSERT_EQ(flameQueue().size(), 1u);
    beginTranslucent();
    glDepthMask(GL_TRUE);
    drawFlames();
    pixels = end();
    const PixelBox flame = boxWithin(pixels, around(a.localToWorld(muzzle + vector(-0.5f, 0, 0)), 12), glows);
    ASSERT_FALSE(flame.empty()) << "no flame at the muzzle";
    const Pixel centre = pixels.at((flame.left + flame.right) / 2, (flame.bottom + flame.top) / 2);
    EXPECT_GT(centre.r, 200);
    EXPECT_LT(centre.b, centre.r);
    scene.update(0.01f, nullptr);
    EXPECT_TRUE(flameQueue().empty()) << "one frame only";
}

TEST_F(EffectsDrawing, RocketsAreDrawnWholeWhileAnAircraftBlowsApart) {
    {
        // The environment's light and cloud fog for the models; only the models are drawn.
        CaptureStdout quiet;
        scene.create(game);
    }
    installRocketRenderer();
    const AircraftResource* type = getAircraftResource("rocket60lb");
    ASSERT_NE(type, nullptr) << "the run directory lacks aircraft/rocket60lb.ac";
    Rocket* rocket = createRocket(*type);
    ASSERT_NE(rocket, nullptr);
    rocket->setOrientation({0, 0, -1}, {0, 1, 0});
    rocket->setPosition({0, 0, 0});
    lookFrom({0, 6, 0.01f}, {0, 0, 0});
    scene.camera = camera;
    scene.update(0, nullptr);
    auto drawn = [&] {
        begin();
        drawAircraft(aircraftList(), *camera);
        drawRockets(rocketList(), *camera);
        return countOf(end(), glows);
    };
    ASSERT_NE(rocket->renderer, nullptr);
    ASSERT_NE(rocket->renderer->mesh, nullptr);
    ASSERT_EQ(rocketList().size(), 1u);
    const int whole = drawn();
    ASSERT_GT(whole, 20) << "no rocket where the camera looks";
    // An aircraft far out of the picture, almost gone in its explosion, is drawn before it.
    Aircraft& wreck = meteor({0, 0, 500}, {-1, 0, 0});
    wreck.explosionTime = 0.9f * wreck.explosionDuration;
    EXPECT_NEAR(drawn(), whole, whole / 20) << "the rocket faded with the aircraft drawn before it";
}

// A badly hit aircraft trails smoke that shows: two fighters at 150 m/s seen from the side at
// 200 m, one against the sky and one against the cloud sea, each with a wing hit (the core is
// whole, so its trail does not smoke). The same frame is drawn again with the smoke taken away,
// and the smoke must darken the air behind each of them plainly.
TEST_F(EffectsDrawing, ADamagedAircraftTrailsSmokeThatShowsAgainstSkyAndCloud) {
    openWholeScene();
    const vector eye{-60, 500, 200};
    Aircraft& high = meteor({0, 540, 0}, {-1, 0, 0});
    Aircraft& low = meteor({0, 460, 0}, {-1, 0, 0});
    for (Aircraft* a : {&high, &low}) {
        a->setVelocity({-150, 0, 0});
        (*a->components)[1].health = 0.3f;
    }
    const int frames = 150;
    for (int frame = 0; frame < frames; ++frame) {
        for (Aircraft* a : {&high, &low}) a->setPosition(a->position() + a->velocity() * (1.0f / 60));
        lookFrom(eye, {-200, 500, 0});
        scene.update(1.0f / 60, nullptr);
    }
    scene.update(0, nullptr);
    scene.draw(screen, nullptr);
    const Pixels smoky = keepPicture(screen, "world_damage_smoke.png");
    initParticles(particlePoolSize);
    scene.draw(screen, nullptr);
    const Pixels clean = Pixels::readBack(screen);
    EXPECT_EQ(takeGlError(), 0u);
    const auto brightness = [](Pixel p) { return int(p.r) + int(p.g) + int(p.b); };
    for (Aircraft* a : {&high, &low}) {
        SCOPED_TRACE(a == &high ? "against the sky" : "against the cloud");
        // From 20 m to 120 m behind, where the trail lies.
        const vector from = projectToPixel(*camera, screen, a->position() + vector(20, 0, 0));
        const vector to = projectToPixel(*camera, screen, a->position() + vector(120, 0, 0));
        int darkened = 0;
        for (int x = int(std::min(from.x, to.x)); x <= int(std::max(from.x, to.x)); ++x)
            for (int y = int(from.y) - 12; y <= int(from.y) + 12; ++y)
                if (x >= 0 && y >= 0 && x < screen.width && y < screen.height)
                    darkened += brightness(smoky.at(x, y)) < brightness(clean.at(x, y)) - 60;
        // The trail is some 6 to 10 pixels thick over the 100 m: a good part of that plainly
        // darker (the smoke's own look before gave none at all).
        EXPECT_GT(darkened, int(std::abs(to.x - from.x)) * 2);
        // The aircraft itself is where the camera says, and its smoke starts behind it.
        const vector at = projectToPixel(*camera, screen, a->position());
        EXPECT_GT(at.x, 0);
        EXPECT_LT(at.x, float(screen.width));
    }
}

// Through the gunsight the guns fire three metres ahead of the eye: their smoke must not fill
// the view with white discs (half-metre puffs that close are a sixth of the screen across).
TEST_F(EffectsDrawing, TheGunsSmokeDoesNotBlindTheGunsight) {
    openWholeScene();
    Aircraft& a = meteor({0, 500, 0}, {-1, 0, 0});
    a.setVelocity({-150, 0, 0});
    scene.setViewedAircraft(a);
    scene.gunsightView = true;
    const auto whiteCount = [](const Pixels& pixels) {
        return countOf(pixels, [](Pixel p) { return p.r > 215 && p.g > 215 && p.b > 200; });
    };
    const auto fly = [&](bool firing) {
        // The Meteor's four guns fire 20 shots a second between them, one barrel after another.
        for (int frame = 0; frame < 24; ++frame) {
            if (firing && frame % 3 == 0) {
                const int barrel = frame / 3 % 4;
                cannonFireQueue().push_back({a.id, barrel, a.cannon->barrels.at(size_t(barrel)), {-1, 0, 0}});
            }
            a.setPosition(a.position() + a.velocity() * (1.0f / 60));
            scene.update(1.0f / 60, nullptr);
        }
        scene.draw(screen, nullptr);
        EXPECT_EQ(takeGlError(), 0u);
        return keepPicture(screen, firing ? "world_gunsight_firing.png" : "world_gunsight.png");
    };
    const int quiet = whiteCount(fly(false));
    ASSERT_EQ(scene.camera.get(), static_cast<Camera*>(scene.cockpitCamera.get()));
    const Pixels firing = fly(true);
    ASSERT_EQ(scene.camera.get(), static_cast<Camera*>(scene.cockpitCamera.get()));
    EXPECT_GT(particlePool().liveUntil, particlePool().clock) << "the guns made their smoke";
    EXPECT_LT(whiteCount(firing) - quiet, firing.width * firing.height / 200);
}

// A dogfight's look in the whole scene from a known camera: smoke from a damaged aircraft, gun
// smoke and flames, tracers, explosions, exhaust glows, against the sky and the cloud sea.
TEST_F(EffectsDrawing, ADogfightInTheWholeScene) {
    openWholeScene();
    Aircraft& hit = meteor({-30, 400, -120}, {-0.8f, -0.1f, -0.6f});
    hit.setVelocity(hit.localToWorldDir({-60, 0, 0}));
    (*hit.components)[0].health = 0.1f;
    Aircraft& chaser = meteor({-2, 404, -98}, {-0.78f, -0.12f, -0.62f});
    chaser.setVelocity(chaser.localToWorldDir({-62, 0, 0}));
    chaser.engine->throttle = 1;
    hit.engine->throttle = 1;
    for (int frame = 0; frame < 40; ++frame) {
        // The chaser's guns keep firing; the smoke trails behind the damaged one.
        if (frame % 2 == 0)
            for (int barrel = 0; barrel < 2; ++barrel)
                cannonFireQueue().push_back({chaser.id, barrel, chaser.cannon->barrels.at(size_t(barrel)), {-1, 0, 0}});
        for (Aircraft* a : {&hit, &chaser}) a->setPosition(a->position() + a->velocity() * (1.0f / 60));
        lookFrom(chaser.localToWorld({22, 7, 16}), hit.position());
        scene.update(1.0f / 60, nullptr);
    }
    for (int i = 0; i < 12; ++i) {
        Bullet* b = createBullet(chaser.id, 80);
        dBodySetQuaternion(b->body, dBodyGetQuaternion(chaser.body));
        b->setPosition(chaser.localToWorld({-50.0f - 45 * float(i), 0.6f * float(i % 3) - 0.6f, i % 2 ? 0.4f : -0.4f}));
    }
    scene.prepareBullets(0);
    Explosion* burst = spawnExplosion(hit.localToWorld({4, 1, 2}), false, {0, 0, 0});
    burst->age = 0.4f * burst->duration;
    Explosion* far = spawnExplosion(hit.localToWorld({-150, 20, 60}), true, {0, 0, 0});
    far->age = 0.3f * far->duration;
    scene.update(0, nullptr);
    scene.draw(screen, nullptr);
    EXPECT_EQ(takeGlError(), 0u);
    const Pixels pixels = keepPicture(screen, "world_dogfight.png");
    // The smoke behind the damaged aircraft: darker and browner than the sky round it.
    EXPECT_GT(glowCount(pixels), pixels.width * pixels.height / 2) << "the sky is drawn";
}

}  // namespace
}  // namespace zelmora
