// The world's backdrop and weather drawn for real under the test display, each pass alone
// against black where that shows the fault: the sky, the cloud sea seen only from above, the
// speckles (as sprites, against the driver's smooth points), a distant aircraft's coarse copy,
// the lightning and the islands, then the opaque passes' own fog, the flash in the light
// state, a camera that is nowhere, and the whole scene kept as "world_scene.png".
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include "flight/aircraft.h"
#include "flight/flight_world.h"
#include "flight/island.h"
#include "flight/resources.h"
#include "framework/camera.h"
#include "framework/game.h"
#include "framework/mesh.h"
#include "framework/shaders.h"
#include "presentation/aircraftRenderer.h"
#include "presentation/environment.h"
#include "presentation/islandRenderer.h"
#include "presentation/lightning.h"
#include "presentation/scene.h"
#include "presentation/speckles.h"
#include "support/testWindow.h"
#include "support/testing.h"
#include "world_drawing.h"

namespace zelmora {
namespace {

using namespace testing;

// A camera of a table of cases: where it stands and what it looks at.
struct View {
    const char* what;
    vector eye, target;
};

// A coarse copy against its model, each drawn alone against black: as many pixels, in the same
// place, and where both show it, the same colours on the whole, and pixel for pixel but for
// facets that take the light differently, at most `unlikeShare` of them.
void expectTheSameLook(const Pixels& coarse, const Pixels& model, double unlikeShare) {
    const int coarseCount = countOf(coarse, lit), modelCount = countOf(model, lit);
    ASSERT_GT(modelCount, 100);
    EXPECT_NEAR(double(coarseCount) / modelCount, 1, 0.1) << coarseCount << " pixels against " << modelCount;
    const PixelBox c = boxOf(coarse, lit), m = boxOf(model, lit);
    for (auto [p, q] : {std::pair{c.left, m.left}, {c.right, m.right}, {c.bottom, m.bottom}, {c.top, m.top}})
        EXPECT_LE(std::abs(p - q), 1);
    int both = 0, unlike = 0;
    double sums[2][3] = {};
    for (size_t i = 0; i < coarse.data.size(); ++i) {
        const Pixel p = coarse.data[i], q = model.data[i];
        if (!lit(p) || !lit(q)) continue;
        ++both;
        unlike += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60;
        for (int k = 0; k < 2; ++k) {
            const Pixel& x = k == 0 ? p : q;
            sums[k][0] += x.r;
            sums[k][1] += x.g;
            sums[k][2] += x.b;
        }
    }
    ASSERT_GT(both, 0);
    EXPECT_LT(unlike, both * unlikeShare) << "of " << both;
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(sums[0][channel] / both, sums[1][channel] / both, 8) << "the mean of channel " << channel;
}

class WorldDrawing : public SceneDrawing {
protected:
    Environment& environment() { return *scene.environment; }
    // A model seen from `at(size)` a size in the camera's pixels a degree: just outside the
    // coarse copy's reach from `below` on, the model; just inside it, the copy (as `coarse` says
    // the drawing `draw(true)` chose), which looks like the model (`draw(false)`) there. Both kept
    // as "<name>_coarse.png" and "<name>_model.png"; at most `unlikeShare` of the pixels both show
    // may be unlike (expectTheSameLook).
    GLuint islandsPass(GLenum what);
    template <class At, class Draw>
    void expectTheCoarseCopyFrom(float below, const bool& coarse, const std::string& name, At at, Draw draw,
                                 double unlikeShare) {
        at(below + 2);
        draw(true);
        EXPECT_FALSE(coarse);
        at(below - 1);
        const Pixels copy = draw(true);
        EXPECT_TRUE(coarse);
        keepPicture(screen, name + "_coarse.png");
        const Pixels model = draw(false);
        keepPicture(screen, name + "_model.png");
        expectTheSameLook(copy, model, unlikeShare);
    }
    Island& island(const char* mesh, vector position) {
        CaptureStdout quiet;
        Island* i = createIsland(mesh, position);
        EXPECT_NE(i, nullptr) << mesh;
        return *i;
    }
};

TEST_F(WorldDrawing, TheSkyCoversEveryPixelAndTakesTheConsolesBands) {
    lookFrom({0, 300, 0}, {0, 300, -1000});
    camera->fov = 120;  // zenith and nadir both in the picture's corners
    begin();
    environment().drawSky(*camera);
    EXPECT_EQ(takeGlError(), 0u);
    Pixels sky = Pixels::readBack(screen);
    EXPECT_EQ(countOf(sky, lit), 320 * 200) << "the sphere leaves a hole";
    const Pixel high = sky.at(160, 195), low = sky.at(160, 5);
    EXPECT_GT(high.r, high.b) << "a warm sky";
    // The top band turned blue shows overhead, not below the horizon.
    environment().setColour("top", 40, 60, 255);
    begin();
    environment().drawSky(*camera);
    sky = Pixels::readBack(screen);
    EXPECT_GT(sky.at(160, 195).b, high.b + 40);
    EXPECT_LT(std::abs(sky.at(160, 5).b - low.b), 10);
}

TEST_F(WorldDrawing, TheCloudSeaIsSeenOnlyFromAbove) {
    const float surface = environment().clouds.heightAt({0, 0, 0});
    ASSERT_NE(surface, HeightMap::offSurface);
    lookFrom({0, surface + 1500, 0}, {0, surface, -3000});
    begin();
    environment().drawClouds(*camera);
    const Pixels above = Pixels::readBack(screen);
    EXPECT_GT(countOf(above, lit), 320 * 200 * 2 / 5) << "the lower part shows cloud";
    const Pixel near = above.at(160, 10);
    EXPECT_GT(near.r, near.b) << "orange-brown acid cloud";
    // The buffer holds the sea now, each level of each tile a run of it that follows the one
    // before: neither the tiles nor the height map keep their corner arrays, and heights are
    // still there for the fog.
    EXPECT_NE(environment().cloudBuffer, 0u);
    int32_t corners = 0, fine = 0;
    for (const CloudTile& tile : environment().cloudSea)
        for (const CloudLevel& level : tile.levels) {
            EXPECT_EQ(level.first, corners);
            EXPECT_GT(level.count, 0);
            corners += level.count;
            fine += &level == &tile.levels[0] ? level.count : 0;
            EXPECT_EQ(level.vertices.capacity() + level.normals.capacity(), 0u);
        }
    EXPECT_EQ(fine, environment().clouds.cornerCount);
    // Kept for the whole run, at three floats and three shorts a corner.
    GLint bufferBytes = 0;
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, environment().cloudBuffer);
    glGetBufferParameterivARB(GL_ARRAY_BUFFER_ARB, GL_BUFFER_SIZE_ARB, &bufferBytes);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    EXPECT_EQ(bufferBytes, corners * GLint(3 * sizeof(float) + 3 * sizeof(int16_t)));
    EXPECT_EQ(environment().clouds.triangleVertices.capacity() + environment().clouds.triangleNormals.capacity(), 0u);
    EXPECT_EQ(environment().clouds.heightAt({0, 0, 0}), surface);
    begin();
    environment().drawClouds(*camera);
    EXPECT_EQ(countOf(Pixels::readBack(screen), lit), countOf(above, lit)) << "drawn again from its buffer";
    // From below the surface the pass draws nothing at all.
    lookFrom({0, surface - 100, 0}, {0, surface - 3000, -3000});
    begin();
    EXPECT_LT(environment().heightAboveClouds, 0);
    EXPECT_FLOAT_EQ(environment().fog.factor, 1);
    environment().drawClouds(*camera);
    EXPECT_EQ(countOf(Pixels::readBack(screen), lit), 0);
    EXPECT_EQ(takeGlError(), 0u);
}

// Told the window's 16:10, the cloud sea leaves out the tiles beside the view that a window up
// to 2:1 would show: fewer triangles for the driver, the same picture. Level, from the height
// the fights are flown at, and looking down on the sea.
TEST_F(WorldDrawing, TheCloudSeaHandsTheDriverOnlyTheTilesBesideTheViewThatShow) {
    const float surface = environment().clouds.heightAt({0, 0, 0});
    ASSERT_NE(surface, HeightMap::offSurface);
    const View cases[] = {
        {"level", {0, surface + 1200, 0}, {0, surface + 1000, -10000}},
        {"down", {3000, surface + 4000, 2000}, {0, surface, -6000}},
    };
    for (const View& c : cases) {
        SCOPED_TRACE(c.what);
        lookFrom(c.eye, c.target);
        auto draw = [&](float aspect) {
            begin();
            glEnable(GL_DEPTH_TEST);
            const GLuint triangles =
                countedByDriver(GL_PRIMITIVES_GENERATED, [&] { environment().drawClouds(*camera, aspect); });
            EXPECT_EQ(takeGlError(), 0u);
            return std::pair{triangles, Pixels::readBack(screen)};
        };
        const auto [wide, widePicture] = draw(2);
        const auto [window, windowPicture] = draw(screen.aspect);
        EXPECT_LT(window, wide);
        ASSERT_GT(countOf(windowPicture, lit), 320 * 200 / 3);
        int differ = 0;
        for (size_t p = 0; p < windowPicture.data.size(); ++p) {
            const Pixel a = windowPicture.data[p], b = widePicture.data[p];
            differ += a.r != b.r || a.g != b.g || a.b != b.b;
        }
        EXPECT_EQ(differ, 0) << "the same picture";
    }
}

TEST_F(WorldDrawing, SpecklesAreFaintWarmMotesOverEverything) {
    lookFrom({10, 2000, 10}, {10, 2000, -1000});
    begin();
    glDisable(GL_DEPTH_TEST);
    environment().drawSpeckles(*camera, screen);
    glEnable(GL_DEPTH_TEST);
    EXPECT_EQ(takeGlError(), 0u);
    const Pixels motes = Pixels::readBack(screen);
    const int count = countOf(motes, lit);
    EXPECT_GT(count, 200) << "hundreds of motes in view";
    PixelBox all = boxOf(motes, lit);
    EXPECT_LT(all.left, 40);
    EXPECT_GT(all.right, 280) << "spread across the view";
    for (const Pixel& p : motes.data) {
        ASSERT_LE(p.g, p.r);
        ASSERT_LE(p.b, p.g + 1);
        ASSERT_LT(p.r, 60) << "faint";
    }
}

// The motes left out as too faint change no pixel: over the sky and the cloud sea, at the
// heights of the colour's strongest and faintest alpha, the picture is the one with every mote
// out to the full reach, to the last level, and the motes do show in it.
TEST_F(WorldDrawing, TheFaintMotesLeftOutChangeNoPixel) {
    screen = openTestWindow(640, 400);
    Speckles& speckles = environment().speckles;
    const float surface = environment().clouds.heightAt({0, 0, 0});
    ASSERT_NE(surface, HeightMap::offSurface);
    const View cases[] = {
        {"low over the sea", {0, surface + 60, 0}, {0, surface + 40, -3000}},
        {"at the dogfights' height", {0, 1200, 0}, {2000, 1100, -3000}},
        {"high up", {0, 4000, 0}, {0, 3700, -3000}},
    };
    for (const View& c : cases) {
        SCOPED_TRACE(c.what);
        lookFrom(c.eye, c.target);
        auto picture = [&](bool motes, bool leaveOut) {
            begin();
            glEnable(GL_DEPTH_TEST);
            environment().drawClouds(*camera);
            environment().drawSky(*camera);
            glDisable(GL_DEPTH_TEST);
            speckles.leaveOutUnseen = leaveOut;
            if (motes) environment().drawSpeckles(*camera, screen);
            speckles.leaveOutUnseen = true;
            glEnable(GL_DEPTH_TEST);
            EXPECT_EQ(takeGlError(), 0u);
            return Pixels::readBack(screen);
        };
        const Pixels backdrop = picture(false, true), all = picture(true, false), shown = picture(true, true);
        int differ = 0, motes = 0;
        for (size_t p = 0; p < all.data.size(); ++p) {
            const Pixel a = all.data[p], b = shown.data[p], d = backdrop.data[p];
            differ += a.r != b.r || a.g != b.g || a.b != b.b;
            motes += a.r != d.r || a.g != d.g || a.b != d.b;
        }
        EXPECT_EQ(differ, 0) << motes << " changed by motes";
        EXPECT_GT(motes, 200) << "the motes change the picture";
    }
}

// Motes wholly within a hidden area of the picture (the cockpit panel's cross, which never
// reaches the window) are not handed on: outside the area the picture is the same to the last
// level, fewer motes leave the clipper, and deeper inside it than the largest mote is wide no
// pixel is lit. Both the sprites and the driver's smooth points.
TEST_F(WorldDrawing, MotesWithinAHiddenAreaAreLeftOutAndNothingElseChanges) {
    lookFrom({10, 2000, 10}, {10, 2000, -1000});
    const ScreenRect area{60, 40, 260, 170};
    // The largest mote, at 2.5 times the point size, and a pixel to spare.
    const int largest = int(std::ceil(2.5f * specklePointSize(screen.width))) + 1;
    Speckles& speckles = environment().speckles;
    for (bool sprites : {true, false}) {
        SCOPED_TRACE(sprites ? "sprites" : "smooth points");
        speckles.drawAsSprites = sprites;
        auto draw = [&](const std::vector<ScreenRect>& hidden, GLuint& leaving) {
            begin();
            glDisable(GL_DEPTH_TEST);
            glColor4f(1, 1, 1, 1);
            glEnable(GL_POINT_SMOOTH);
            glEnable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
            leaving = countedByDriver(GL_CLIPPING_OUTPUT_PRIMITIVES_ARB, [&] { speckles.draw(*camera, screen, hidden); });
            glDisable(GL_POINT_SMOOTH);
            glDisable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
            glEnable(GL_DEPTH_TEST);
            EXPECT_EQ(takeGlError(), 0u);
            return Pixels::readBack(screen);
        };
        GLuint all = 0, left = 0;
        const Pixels whole = draw({}, all), masked = draw({area}, left);
        EXPECT_LT(left, all);
        EXPECT_GT(left, 0u);
        int differ = 0, litInside = 0, litDeepInside = 0;
        for (int y = 0; y < screen.height; ++y)
            for (int x = 0; x < screen.width; ++x) {
                const Pixel a = whole.at(x, y), b = masked.at(x, y);
                const bool inside = x >= area.left && x < area.right && y >= area.bottom && y < area.top;
                const bool deep = x >= area.left + largest && x < area.right - largest &&
                                  y >= area.bottom + largest && y < area.top - largest;
                if (!inside) differ += a.r != b.r || a.g != b.g || a.b != b.b;
                litInside += inside && lit(a);
                litDeepInside += deep && lit(b);
            }
        EXPECT_EQ(differ, 0) << "outside the hidden area";
        EXPECT_GT(litInside, 100) << "motes there to leave out";
        EXPECT_EQ(litDeepInside, 0);
    }
    speckles.drawAsSprites = true;
}

// The motes drawn as sprites, rounded by the program, against the driver's own smooth points:
// at full strength in white, so that any difference of shape shows, at 640 by 400, where the
// nearest motes are tens of pixels wide and the farthest two or three.
TEST_F(WorldDrawing, SpriteMotesLookLikeTheDriversSmoothPoints) {
    screen = openTestWindow(640, 400);
    lookFrom({10, 200, 10}, {10, 200, -1000});
    Speckles& speckles = environment().speckles;
    const auto draw = [&](bool sprites, const char* file) {
        begin();
        glDisable(GL_DEPTH_TEST);
        glColor4f(1, 1, 1, 1);
        // Points are smooth in the game's frame (its point mode), and take their size from the
        // program.
        glEnable(GL_POINT_SMOOTH);
        glEnable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
        speckles.drawAsSprites = sprites;
        speckles.draw(*camera, screen);
        speckles.drawAsSprites = true;
        glDisable(GL_POINT_SMOOTH);
        glDisable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
        glEnable(GL_DEPTH_TEST);
        EXPECT_EQ(takeGlError(), 0u);
        return keepPicture(screen, file);
    };
    const Pixels sprites = draw(true, "world_speckles_sprites.png");
    const Pixels smooth = draw(false, "world_speckles_smooth.png");
    double spriteLight = 0, smoothLight = 0;
    for (size_t i = 0; i < sprites.data.size(); ++i) {
        spriteLight += sprites.data[i].r;
        smoothLight += smooth.data[i].r;
        // The colour stays the mote's: white.
        ASSERT_EQ(sprites.data[i].g, sprites.data[i].r);
    }
    EXPECT_NEAR(spriteLight / smoothLight, 1, 0.06) << "as much light in all";
    // Pixel for pixel the smallest motes may round to a neighbouring pixel: the light is
    // compared in blocks of 8 by 8, and every mote of some size is the same disc.
    int lit = 0, differing = 0;
    for (int by = 0; by < screen.height; by += 8)
        for (int bx = 0; bx < screen.width; bx += 8) {
            int a = 0, b = 0;
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x) {
                    a += sprites.at(x, y).r;
                    b += smooth.at(x, y).r;
                }
            if (a + b == 0) continue;
            ++lit;
            differing += std::abs(a - b) > std::max(a, b) / 4 + 255;
        }
    ASSERT_GT(lit, 1000) << "motes large and small all over the view";
    EXPECT_LT(differing, lit / 50) << "of " << lit << " blocks with motes";
}

// A Meteor far off is drawn from its model's coarse copy, which shows the same aircraft: as
// many pixels, in the same place, in the same colours; nearer, the model itself.
TEST_F(WorldDrawing, DistantAircraftTakeTheCoarseCopyThatLooksTheSame) {
    screen = openTestWindow(640, 400);
    const AircraftResource* meteor = getAircraftResource("meteor");
    ASSERT_NE(meteor, nullptr);
    ASSERT_NE(meteor->mesh->part("far"), nullptr);
    ASSERT_LT(meteor->mesh->part("far")->triangleCount, meteor->mesh->part("main")->triangleCount / 2);
    Aircraft* a = createAircraft(*meteor);
    ASSERT_NE(a, nullptr);
    a->setOrientation({-0.6f, -0.2f, -1}, {0.2f, 1, 0});
    a->setPosition({0, 500, -300});
    auto* renderer = dynamic_cast<AircraftRenderer*>(a->renderer.get());
    ASSERT_NE(renderer, nullptr);
    camera->fov = 40;
    // Just inside the coarse copy's reach, and just outside it.
    const float pixelsPerDegree = 640.0f / 40;
    const auto at = [&](float pixels) {
        const float distance = a->radius / std::tan(toRadians(pixels / pixelsPerDegree));
        lookFrom(a->position() + normalize(vector(0.3f, 1.5f, 0.6f)) * distance, a->position());
        camera->update(0);
    };
    const auto draw = [&](bool chosen) {
        begin();
        if (chosen) {
            drawAircraft(aircraftList(), *camera, screen.aspect);
        } else {
            // As the aircraft pass draws: depth-tested, back faces culled.
            glEnable(GL_DEPTH_TEST);
            glEnable(GL_CULL_FACE);
            renderer->coarse = false;
            useWholeAircraftProgram(*camera);
            renderer->render();
        }
        EXPECT_EQ(takeGlError(), 0u);
        return Pixels::readBack(screen);
    };
    // About 20 pixels across, half the aircraft's pixels lie on its outline, and the sun's hard
    // highlight falls on other facets of its round shapes with a third of their sides: a third
    // of its pixels (74 of 208) come out unlike the model's, while a coarse copy painted a fifth
    // darker is unlike in two thirds of them (140) and its mean colour 17-23 levels off.
    expectTheCoarseCopyFrom(coarseBelowPixels, renderer->coarse, "world_aircraft", at, draw, 0.5);
}

// Each island far off is drawn from its mesh's coarse copy, which shows the same island; nearer,
// the model itself. Seen a little from above, as from an aircraft a few kilometres off.
TEST_F(WorldDrawing, DistantIslandsTakeTheCoarseCopyThatLooksTheSame) {
    screen = openTestWindow(640, 400);
    for (const char* mesh : {"island_large", "island_medium", "island_long", "island_small", "island_rock"}) {
        SCOPED_TRACE(mesh);
        for (const auto& [id, other] : islands()) other->alive = false;
        Entity::removeDead();
        Island& one = island(mesh, {0, 0, 0});
        auto* renderer = dynamic_cast<IslandRenderer*>(one.renderer.get());
        ASSERT_NE(renderer, nullptr);
        const Mesh::Submesh *far = renderer->mesh->part("far"), *model = renderer->mesh->part("main");
        ASSERT_NE(far, nullptr);
        ASSERT_NE(model, nullptr);
        EXPECT_LT(far->triangleCount, model->triangleCount / 2);
        // Just inside the coarse copy's reach, and just outside it.
        const float pixelsPerDegree = 640.0f / camera->fov;
        const auto at = [&](float pixels) {
            const float distance = renderer->rimRadius / std::tan(toRadians(pixels / pixelsPerDegree));
            lookFrom(normalize(vector(0.5f, 0.25f, 1)) * distance, {0, -150, 0});
        };
        const auto draw = [&](bool chosen) {
            begin();
            drawIslands(islands(), *camera, screen.aspect);
            if (!chosen) {
                // Cleared again (to black, as `begin` left the clear colour), then the model
                // through the same program and matrices.
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                renderer->coarse = false;
                renderer->render();
            }
            EXPECT_EQ(takeGlError(), 0u);
            return Pixels::readBack(screen);
        };
        expectTheCoarseCopyFrom(islandCoarseBelowPixels, renderer->coarse, std::string("world_") + mesh, at, draw, 1.0 / 8);
    }
}

TEST_F(WorldDrawing, LightningShowsAlongItsBolt) {
    lookFrom({0, 0, 0}, {0, 3000, -20000});
    Lightning& bolt = lightningStorm().newBolt();
    seedPresentationRandom(3);
    bolt.start({2000, 7000, -20000}, {2000, -2000, -20000}, 4);
    lightningStorm().rebuildLines();
    begin();
    drawLightning(*camera);
    EXPECT_EQ(takeGlError(), 0u);
    const Pixels pixels = Pixels::readBack(screen);
    ASSERT_GT(countOf(pixels, lit), 50);
    // Every joint below the faded top shows yellow, dimmed by 20 km of fog, within a few pixels
    // of where it is.
    for (size_t i = 2; i < bolt.points.size(); ++i) {
        const vector at = projectToPixel(*camera, screen, bolt.points[i]);
        if (at.x < 3 || at.y < 3 || at.x > 316 || at.y > 196) continue;
        bool found = false;
        for (int dy = -3; dy <= 3 && !found; ++dy)
            for (int dx = -3; dx <= 3 && !found; ++dx) {
                const Pixel p = pixels.at(int(at.x) + dx, int(at.y) + dy);
                found = p.r > 15 && p.g > 15 && p.b < p.r;
            }
        EXPECT_TRUE(found) << "joint " << i;
    }
    // Blending is back to the default afterwards.
    GLint destination = 0;
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
}

TEST_F(WorldDrawing, IslandsStandWhereTheCameraSaysAndAreNotDrawnBehindIt) {
    scene.environment.reset();  // the island alone against black
    Island& rock = island("island_medium", {0, -100, -1500});
    lookFrom({0, 200, 0}, rock.position());
    const Pixels ahead = frame();
    const PixelBox box = boxOf(ahead, lit);
    ASSERT_FALSE(box.empty());
    const vector centre = projectToPixel(*camera, screen, rock.position());
    EXPECT_GE(centre.x, box.left);
    EXPECT_LE(centre.x, box.right);
    EXPECT_GE(centre.y, box.bottom);
    EXPECT_LE(centre.y, box.top);
    EXPECT_GT(box.count(), 40 * 20);
    const Pixel middle = ahead.at(int(centre.x), int(centre.y));
    EXPECT_GT(middle.r + middle.g, middle.b) << "rock and grass, not a blank";
    lookFrom({0, 200, 0}, {0, 200, 1500});
    EXPECT_EQ(countOf(frame(), lit), 0);
}

// The islands pass alone against black, as the scene draws it, with what the driver counted of
// `what` in it (primitives handed over, samples that passed the depth test).
GLuint WorldDrawing::islandsPass(GLenum what) {
    begin();
    const GLuint count = countedByDriver(what, [&] { drawIslands(islands(), *camera, screen.aspect); });
    EXPECT_EQ(takeGlError(), 0u);
    return count;
}

// An island beside a 16:10 view, though inside the cone that holds any window up to 2:1, is not
// handed to the driver; one a little nearer the middle is.
TEST_F(WorldDrawing, IslandsBesideTheViewAreNotHandedToTheDriver) {
    scene.environment.reset();
    Island& rock = island("island_rock", {0, 0, 0});
    const float distance = 3000;
    // The view's side is 58 degrees from its middle; at 68 the rock lies 500 m beyond it, yet
    // within the cone's 66 degrees and its own 6.
    for (auto [degrees, drawn] : {std::pair{68.0f, false}, {50.0f, true}}) {
        SCOPED_TRACE(degrees);
        const float a = toRadians(degrees);
        rock.setPosition({distance * std::sin(a), 0, -distance * std::cos(a)});
        lookFrom({0, 0, 0}, {0, 0, -1000});
        ASSERT_TRUE(mayBeSeen(*camera, rock.position(), rock.radius, sceneFar));
        EXPECT_EQ(islandsPass(GL_PRIMITIVES_GENERATED) > 0, drawn);
    }
}

// The nearest island is drawn first, so that the depth test turns away the pixels of one behind
// it before they are shaded: no more samples pass than the picture shows, besides those that
// each island passes twice over its own (trees and roofs over the ground), in whichever order
// the islands were made.
TEST_F(WorldDrawing, TheNearestIslandHidesTheOnesBehindItBeforeTheyAreShaded) {
    scene.environment.reset();
    const vector eye{0, 300, 0}, nearSpot{0, 200, -1500}, farSpot{150, -150, -4500};
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "the near island made first" : "the far island made first");
        for (const auto& [id, other] : islands()) other->alive = false;
        Entity::removeDead();
        // Each alone first: its pixels and its samples.
        auto alone = [&](const char* mesh, vector at) {
            Island& one = island(mesh, at);
            lookFrom(eye, {0, -100, -3000});
            const GLuint samples = islandsPass(GL_SAMPLES_PASSED);
            const int pixels = countOf(Pixels::readBack(screen), lit);
            one.alive = false;
            Entity::removeDead();
            return std::pair{int(samples), pixels};
        };
        const auto [nearSamples, nearPixels] = alone("island_medium", nearSpot);
        const auto [farSamples, farPixels] = alone("island_large", farSpot);
        island(nearFirst ? "island_medium" : "island_large", nearFirst ? nearSpot : farSpot);
        island(nearFirst ? "island_large" : "island_medium", nearFirst ? farSpot : nearSpot);
        const int samples = int(islandsPass(GL_SAMPLES_PASSED));
        const int shown = countOf(Pixels::readBack(screen), lit);
        ASSERT_GT(nearPixels + farPixels - shown, farPixels / 2) << "the near island hides most of the far one";
        EXPECT_LE(samples - shown, (nearSamples - nearPixels) + (farSamples - farPixels));
    }
}

TEST_F(WorldDrawing, TheOpaquePassesFogIsTheirOwnWhateverTheLastPassLeft) {
    Island& rock = island("island_medium", {0, -100, -2500});
    lookFrom({0, 300, 0}, rock.position());
    const vector centre = projectToPixel(*camera, screen, rock.position());
    glFogf(GL_FOG_DENSITY, 1.0f);  // a translucent pass's fog of 1 m
    const Pixel first = frame().at(int(centre.x), int(centre.y));
    glFogf(GL_FOG_DENSITY, 1.0f / 100000);
    const Pixel second = frame().at(int(centre.x), int(centre.y));
    EXPECT_EQ(first.r, second.r);
    EXPECT_EQ(first.g, second.g);
    EXPECT_EQ(first.b, second.b);
}

TEST_F(WorldDrawing, TheBackdropDrawsUnblendedAndTheGlowingPassesBlended) {
    // The backdrop's and the aircraft's programs write alpha 1, so blending would change nothing
    // there but cost the software renderer a read of every pixel it covers; the translucent
    // passes need it.
    island("island_medium", {0, -100, -2500});
    lookFrom({0, 300, 0}, {0, 0, -2500});
    std::map<std::string, bool> blending;
    scene.passProbe = [&](const char* pass, bool starting) {
        if (starting) blending[pass] = glIsEnabled(GL_BLEND) == GL_TRUE;
    };
    frame();
    scene.passProbe = nullptr;
    const std::pair<const char*, bool> expected[] = {
        {"islands", false}, {"clouds", false}, {"sky", false},     {"aircraft", false}, {"flames", true},
        {"shadows", true},  {"speckles", true}, {"trails", true}, {"particles", true}, {"exhausts", true},
    };
    for (const auto& [pass, blended] : expected) {
        ASSERT_TRUE(blending.count(pass)) << pass;
        EXPECT_EQ(blending[pass], blended) << pass;
    }
}

TEST_F(WorldDrawing, AFlashBrightensTheSkyLightsAndLiftsTheSun) {
    lightningFlash = 1;
    environment().update(0);
    float ambient[4], position[4];
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    EXPECT_NEAR(ambient[0], 1.284f, 1e-3f);
    EXPECT_NEAR(ambient[1], 1.206f, 1e-3f);
    EXPECT_NEAR(ambient[2], 1.010f, 1e-3f) << "not clamped";
    glGetLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
    EXPECT_NEAR(ambient[0], 200 / 255.0f + 0.25f, 1e-3f);
    glGetLightfv(GL_LIGHT2, GL_AMBIENT, ambient);
    EXPECT_NEAR(ambient[0], 0.784f, 1e-3f);
    EXPECT_NEAR(ambient[1], 0.314f, 1e-3f);
    glGetLightfv(GL_LIGHT1, GL_POSITION, position);
    EXPECT_GT(position[1], 0.99f) << "the sun from straight above while the flash lasts";
    EXPECT_EQ(position[3], 0) << "a directional light";
    EXPECT_EQ(lightningFlash, 1) << "paused: no decay";
    environment().update(2);
    EXPECT_FLOAT_EQ(lightningFlash, 0.5f);
}

TEST_F(WorldDrawing, ACameraThatIsNowhereKeepsAValidFrame) {
    lookFrom({0, 500, 0}, {0, 500, -100});
    frame();
    const CloudFog before = environment().fog;
    camera->position = {nan32, nan32, nan32};
    frame();
    EXPECT_EQ(environment().fog.factor, before.factor);
    EXPECT_EQ(environment().fog.colour, before.colour);
    camera->position = {std::numeric_limits<float>::infinity(), 0, 0};
    frame();
    EXPECT_EQ(environment().fog.lowFactor, before.lowFactor);
}

// The frame leaves the colour buffer uncleared where the sky and the sea paint it all: nothing of
// the last frame (magenta here) may show anywhere, in any view, and a camera that could see past
// the sky still gets a cleared picture.
TEST_F(WorldDrawing, NothingOfTheLastFrameShowsThroughTheWorld) {
    const float surface = environment().clouds.heightAt({0, 0, 0});
    ASSERT_NE(surface, HeightMap::offSurface);
    const View cases[] = {
        {"level, 1200 m above", {0, surface + 1200, 0}, {0, surface + 1200, -3000}},
        {"down at the sea", {0, surface + 1500, 0}, {0, surface, -3000}},
        {"straight up", {0, surface + 1500, 0}, {0.01f, surface + 4500, 0}},
        {"high up, at the horizon", {0, 9000, 0}, {3000, 8500, -3000}},
        {"just above the surface", {0, surface + 5, 0}, {0, surface + 5, -3000}},
        {"below the surface", {0, surface - 300, 0}, {0, surface - 300, -3000}},
        {"off the sea", {90000, 800, 0}, {93000, 600, 0}},
        {"above the sky", {0, 60000, 0}, {3000, 59000, -3000}},
    };
    auto magenta = [](Pixel p) { return p.r == 255 && p.g == 0 && p.b == 255; };
    for (const View& c : cases) {
        SCOPED_TRACE(c.what);
        lookFrom(c.eye, c.target);
        frame();
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
        const Pixels pixels = frame();
        EXPECT_EQ(std::count_if(pixels.data.begin(), pixels.data.end(), magenta), 0);
    }
}

// The sky that the cloud sea hides is not drawn, and the picture is the same as with all of it.
TEST_F(WorldDrawing, TheSkyBehindTheCloudSeaIsLeftOutUnseen) {
    const float surface = environment().clouds.heightAt({0, 0, 0});
    ASSERT_NE(surface, HeightMap::offSurface);
    const View cases[] = {
        {"level, 1500 m above", {0, surface + 1500, 0}, {0, surface + 1500, -3000}},
        {"down at the sea", {0, surface + 1500, 0}, {0, surface, -3000}},
        {"high up, at the horizon", {0, 6000, 0}, {3000, 5500, -3000}},
        {"just above the surface", {0, surface + 5, 0}, {0, surface + 5, -3000}},
        {"near the sea's edge, looking out", {70000, 800, 0}, {73000, 600, 0}},
        {"off the sea", {90000, 800, 0}, {93000, 600, 0}},
    };
    auto picture = [&](bool clip) {
        environment().clipHiddenSky = clip;
        begin();
        glEnable(GL_DEPTH_TEST);  // as the scene's opaque passes leave it
        environment().drawClouds(*camera);
        environment().drawSky(*camera);
        EXPECT_EQ(takeGlError(), 0u);
        return Pixels::readBack(screen);
    };
    for (const View& c : cases) {
        SCOPED_TRACE(c.what);
        lookFrom(c.eye, c.target);
        const Pixels all = picture(false), clipped = picture(true);
        int differ = 0;
        for (size_t p = 0; p < all.data.size(); ++p) {
            const Pixel a = all.data[p], b = clipped.data[p];
            differ += std::abs(a.r - b.r) > 1 || std::abs(a.g - b.g) > 1 || std::abs(a.b - b.b) > 1;
        }
        // Where the sea lies 30 to 50 km away, close to the sphere, the unclipped sky wins the
        // depth test here and there along a line: a few specks of sky in the sea that the clipped
        // picture does not have. A clip that cut away visible sky would change whole rows.
        EXPECT_LT(differ, 100);
    }
    environment().clipHiddenSky = true;
    // Drawn alone after the sea was made, the sky leaves the bottom of a level view unpainted.
    lookFrom({0, surface + 1500, 0}, {0, surface + 1500, -3000});
    begin();
    environment().drawClouds(*camera);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    environment().drawSky(*camera);
    const Pixels sky = Pixels::readBack(screen);
    EXPECT_EQ(sky.at(160, 10).r + sky.at(160, 10).g + sky.at(160, 10).b, 0) << "the bottom edge is hidden";
    EXPECT_GT(sky.at(160, 190).r, 100) << "the top is sky";
}

// Where a coarse far tile meets a finer one, no gap between the two lets the black behind the
// sea show; and the coarse tiles are drawn, so the picture is not the all-fine one.
TEST_F(WorldDrawing, TheCoarseFarSeaLeavesNoGapsAtItsSeams) {
    // The tiles' corners lie near every 9.4 km from the map's centre; each camera looks across
    // several tiles, down enough that nothing but sea is in view and every ray meets it well
    // inside the sky (where the far sea's coarser ridges may let a ray by to the sky beyond).
    const View cases[] = {
        {"down over a corner of four tiles", {2000, 2500, 2000}, {-4000, -1200, -4000}},
        {"along a seam", {300, 3000, 6000}, {0, -1000, -3000}},
        {"across seams, high", {5000, 6000, 5000}, {-6000, -1000, -2000}},
    };
    auto picture = [&](const std::array<float, 2>& from) {
        environment().coarseCloudsFrom = from;
        begin();
        glEnable(GL_DEPTH_TEST);
        environment().drawClouds(*camera);
        EXPECT_EQ(takeGlError(), 0u);
        return Pixels::readBack(screen);
    };
    const float never = std::numeric_limits<float>::infinity();
    const std::array<float, 2> defaults = environment().coarseCloudsFrom;
    camera->fov = 30;
    for (const View& c : cases) {
        SCOPED_TRACE(c.what);
        lookFrom(c.eye, c.target);
        const Pixels fine = picture({never, never});
        ASSERT_EQ(countOf(fine, lit), 320 * 200) << "a view of nothing but sea";
        for (const std::array<float, 2>& from : {std::array<float, 2>{4000, 8000}, {6000, 9000}, {0, 7000}}) {
            const Pixels mixed = picture(from);
            EXPECT_EQ(countOf(mixed, lit), 320 * 200) << "a gap at " << from[0] << " or " << from[1];
            int differ = 0;
            for (size_t p = 0; p < fine.data.size(); ++p)
                differ += std::abs(fine.data[p].r - mixed.data[p].r) + std::abs(fine.data[p].g - mixed.data[p].g) > 6;
            EXPECT_GT(differ, 500) << "coarse tiles in view from " << from[0];
        }
    }
    environment().coarseCloudsFrom = defaults;
}

// A missing sky mesh is reported at the first frame, not at every one.
TEST(WorldDrawingData, AMissingSkyMeshIsReportedOnce) {
    const Screen screen = openTestWindow(320, 200);
    TempDir dir;
    for (const char* name : {"shaders/sky.vert", "shaders/sky.frag"}) {
        bool found = false;
        dir.write(name, readFile((runDir() / name).string(), found));
        ASSERT_TRUE(found) << name;
    }
    CaptureStdout out;
    Environment environment;
    Camera camera;
    for (int i = 0; i < 3; ++i) {
        camera.apply(sceneNear, sceneFar, screen);
        environment.drawSky(camera);
    }
    const std::string log = out.take();
    size_t count = 0;
    for (size_t at = log.find("Loading mesh sphere"); at != std::string::npos;
         at = log.find("Loading mesh sphere", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << log;
    EXPECT_EQ(takeGlError(), 0u);
}

// The whole world from a known camera: islands, aircraft, the sky, the cloud sea, speckles and a
// bolt of lightning, kept for a reviewer.
TEST_F(WorldDrawing, TheWholeSceneFromAKnownCamera) {
    screen = openTestWindow(800, 500);
    seedPresentationRandom(7);
    island("island_large", {0, -150, -2600});
    island("island_small", {-1400, 250, -1800});
    island("island_rock", {900, 120, -1200});
    const AircraftResource* meteor = getAircraftResource("meteor");
    ASSERT_NE(meteor, nullptr);
    for (vector at : {vector(40, 310, -300), vector(-60, 330, -420)}) {
        Aircraft* a = createAircraft(*meteor);
        ASSERT_NE(a, nullptr);
        a->setOrientation({-0.4f, 0, -1}, {0, 1, 0});
        a->setPosition(at);
    }
    lookFrom({0, 340, 0}, {0, 120, -2600});
    camera->fov = 60;
    Lightning& bolt = lightningStorm().newBolt();
    bolt.start({-9000, 6000, -25000}, {-9000, -2000, -25000}, 4);
    lightningStorm().rebuildLines();
    scene.update(0, nullptr);
    scene.draw(screen, nullptr);
    EXPECT_EQ(takeGlError(), 0u);
    const Pixels pixels = keepPicture(screen, "world_scene.png");
    EXPECT_EQ(countOf(pixels, lit), 800 * 500) << "every pixel is sky, cloud or something in it";
    const Pixel sky = pixels.at(400, 490);
    EXPECT_GT(sky.r, sky.b);
    EXPECT_GT(sky.r, 120) << "a bright sunset sky";
}

}  // namespace
}  // namespace zelmora
