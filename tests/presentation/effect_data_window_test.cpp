// The data's "effect" programs draw the particle pool as the particle Part hands it over: the
// normal carries (size in metres, fade, shape). A live particle becomes a disc whose size in
// pixels follows its size and distance; a spent one (fade 0) is not drawn at all, however
// large it has grown.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "framework/camera.h"
#include "framework/shaders.h"
#include "support/testWindow.h"
#include "support/testing.h"

namespace zelmora {
namespace {

// Lit pixels of a row through the middle of the window after drawing one particle 20 m ahead.
int litWidth(const char* program, float size, float fade) {
    const Screen screen = testing::openTestWindow(640, 400);
    testing::clearTestWindow(0);
    Camera camera;  // at the origin, looking along -Z
    camera.apply(0.2f, 1000, screen);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
    glEnable(GL_POINT_SPRITE_ARB);
    glTexEnvi(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);
    glFogf(GL_FOG_DENSITY, 0);
    Shader* s = loadShader(program, program);
    s->use();
    s->setCamera(camera);
    s->setFloat("alpha_scale", 1);
    s->setFloat("pixels_per_degree", camera.pixelsPerDegree);
    s->setInt("setup_for_particles", 2);
    s->setFloat("cfog_distance", 300);
    s->setFloat("cfog_factor", 0);
    s->setFloat("cfog_low_factor", 0);
    s->set3f("cfog_colour", 0, 0, 0);
    glBegin(GL_POINTS);
    glColor4f(1, 1, 1, 1);
    glNormal3f(size, fade, 0);
    glVertex3f(0, 0, -20);
    glEnd();
    s->setInt("setup_for_particles", 0);
    useNoShader();
    glDisable(GL_POINT_SPRITE_ARB);
    const testing::Pixels p = testing::Pixels::readBack(screen);
    int lit = 0;
    for (int x = 0; x < 640; ++x) lit += p.at(x, 200).r > 40;
    return lit;
}

TEST(EffectData, ParticlesGrowWithTheirSizeAndSpentOnesVanish) {
    testing::CaptureStdout quiet;
    for (const char* program : {"effect", "effect_ps"}) {
        SCOPED_TRACE(program);
        const int small = litWidth(program, 1, 1);
        const int large = litWidth(program, 4, 1);
        EXPECT_GT(small, 0);
        EXPECT_GT(large, small * 2) << "four times the size";
        EXPECT_EQ(litWidth(program, 200, 0), 0) << "a spent particle is drawn";
    }
}

}  // namespace
}  // namespace zelmora
