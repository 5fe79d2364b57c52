// The data's "post" program with the uniforms the post-processing pass sets for a 640 x 400
// window (an 800 x 500 picture in a 1024 x 512 texture, 90 degrees of view), drawn on the
// pass's grid: the picture lands
// the right way up and round, fills the window without its padding, and tunnel vision darkens
// the rim but not the middle.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/shaders.h"
#include "presentation/panoramicRenderer.h"
#include "support/testWindow.h"
#include "support/testing.h"

namespace zelmora {
namespace {

// Left half red, right half blue, the upper half with green added; padding black.
GLuint quadrantTexture() {
    std::vector<uint8_t> texels(1024 * 512 * 4, 0);
    for (int y = 0; y < 500; ++y) {
        for (int x = 0; x < 800; ++x) {
            uint8_t* t = &texels[(y * 1024 + x) * 4];
            t[0] = x < 400 ? 255 : 0;
            t[1] = y >= 250 ? 255 : 0;
            t[2] = x < 400 ? 0 : 255;
            t[3] = 255;
        }
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1024, 512, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return id;
}

testing::Pixels drawPost(const Screen& screen, float tunnelVision) {
    testing::clearTestWindow(0.5f);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    const float sMax = 800.0f / 1024, tMax = 500.0f / 512, aspect = 1.6f, fov = 90 * M_PI / 180;
    Shader* post = getShader("post");
    post->use();
    post->setFloat("s_max", sMax);
    post->setFloat("t_max", tMax);
    post->setFloat("aspect_ratio", aspect);
    post->setFloat("vertical_fov", fov / 2);
    post->set2f("texture_centre", sMax / 2, tMax / 2);
    post->set2f("texture_scale", (sMax / 2) / (std::tan(fov / 2) * aspect), (tMax / 2) / std::tan(fov / 2));
    post->setFloat("tunnel_vision", tunnelVision);
    glColor4f(1, 1, 0, 0.3f);  // the pass leaves yellow here; the picture must ignore it
    // On the pass's own grid: the program re-maps at its points.
    const PanoramicMesh mesh = buildPanoramicMesh(screen.width, screen.height, 19);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, mesh.vertices.data());
    glDrawArrays(GL_TRIANGLES, 0, 3 * mesh.triangleCount);
    glDisableClientState(GL_VERTEX_ARRAY);
    useNoShader();
    return testing::Pixels::readBack(screen);
}

TEST(PostData, ThePictureFillsTheWindowTheRightWayRound) {
    const Screen screen = testing::openTestWindow(640, 400);
    testing::CaptureStdout quiet;
    const GLuint texture = quadrantTexture();
    const testing::Pixels p = drawPost(screen, 0);
    struct Case {
        int x, y;
        bool red, green;
    };
    // Window y runs up, like the texture's rows.
    for (const Case& c : {Case{20, 20, true, false}, Case{620, 20, false, false}, Case{20, 380, true, true},
                          Case{620, 380, false, true}, Case{300, 180, true, false}, Case{340, 220, false, true}}) {
        const testing::Pixel px = p.at(c.x, c.y);
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        EXPECT_EQ(px.r > 200, c.red) << int(px.r);
        EXPECT_EQ(px.b > 200, !c.red) << int(px.b) << ": padding or the wrong side";
        EXPECT_EQ(px.g > 200, c.green) << int(px.g);
    }
    glDeleteTextures(1, &texture);
}

TEST(PostData, TunnelVisionDarkensTheRimOnly) {
    const Screen screen = testing::openTestWindow(640, 400);
    testing::CaptureStdout quiet;
    const GLuint texture = quadrantTexture();
    const testing::Pixels clear = drawPost(screen, 0);
    const testing::Pixels tunnel = drawPost(screen, 0.8f);
    EXPECT_EQ(tunnel.at(300, 180).r, clear.at(300, 180).r) << "the middle stays as it was";
    EXPECT_LT(tunnel.at(10, 10).r, clear.at(10, 10).r / 2) << "the corner darkens";
    glDeleteTextures(1, &texture);
}

}  // namespace
}  // namespace zelmora
