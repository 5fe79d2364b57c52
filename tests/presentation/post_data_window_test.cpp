// The data's "post" program with the uniforms the post-processing pass sets for a 640 x 400
// window (an 800 x 500 picture in a 1024 x 512 texture, 90 degrees of view), drawn on the
// pass's grid: the picture lands the right way up and round and fills the window without its
// padding. Then the whole pass, scene to window: each window pixel shows the part of the
// picture that the re-mapping names, tunnel vision darkens the rim but not the middle, and
// without the re-mapping the picture lands pixel for pixel.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/camera.h"
#include "framework/renderToTexture.h"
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

// A picture of 100-pixel blocks, each of its own colour, drawn into whatever frame buffer is
// bound (the pass's image), and the colour of the block under an image pixel.
constexpr int blockSize = 100;
testing::Pixel blockColour(int x, int y) {
    const int bx = x / blockSize, by = y / blockSize;
    return {static_cast<uint8_t>(30 + 25 * bx), static_cast<uint8_t>(40 + 40 * by),
            static_cast<uint8_t>((bx + by) % 2 ? 220 : 60)};
}
void drawBlocks(const Screen& image) {
    glEnable(GL_SCISSOR_TEST);
    for (int y = 0; y < image.height; y += blockSize)
        for (int x = 0; x < image.width; x += blockSize) {
            const testing::Pixel c = blockColour(x, y);
            glScissor(x, y, blockSize, blockSize);
            glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 0.5f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
}

bool sameColour(testing::Pixel a, testing::Pixel b) {
    return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
}

class PostPass : public ::testing::Test {
protected:
    void SetUp() override {
        window = testing::openTestWindow(640, 400);
        camera.fov = 90;
        quiet = std::make_unique<testing::CaptureStdout>();
        post = std::make_unique<PanoramicRenderer>(window);
    }
    void TearDown() override { post->release(); }
    Screen window;
    Camera camera;
    std::unique_ptr<testing::CaptureStdout> quiet;
    std::unique_ptr<PanoramicRenderer> post;
};

TEST_F(PostPass, EachWindowPixelShowsThePartOfThePictureTheReMappingNames) {
    ASSERT_EQ(post->screen.width, 800) << "a quarter larger below a thousand pixels";
    testing::clearTestWindow(1.0f);
    Screen drawnAt;
    post->render([&](const Screen& image) { drawnAt = image; drawBlocks(image); }, camera, 0);
    EXPECT_EQ(drawnAt.width, 800);
    EXPECT_EQ(drawnAt.height, 500);
    const testing::Pixels p = testing::keepPicture(window, "world_post_blocks.png");
    const PostUniforms u = postUniforms(post->target->uMax, post->target->vMax, post->screen.aspect, window.aspect,
                                        camera.fov, 0);
    int checked = 0;
    for (int y = 2; y < window.height; y += 9)
        for (int x = 2; x < window.width; x += 11) {
            const PicturePoint q = panoramicPicturePoint(u, 2 * (x + 0.5f) / window.width - 1,
                                                         2 * (y + 0.5f) / window.height - 1);
            const float ix = q.s / u.sMax * 800, iy = q.t / u.tMax * 500;
            // Block edges are blurred by the sampling: only the insides are compared.
            const float fx = std::fmod(ix, blockSize), fy = std::fmod(iy, blockSize);
            if (fx < 3 || fx > blockSize - 3 || fy < 3 || fy > blockSize - 3) continue;
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            const testing::Pixel want = blockColour(static_cast<int>(ix), static_cast<int>(iy)), got = p.at(x, y);
            EXPECT_TRUE(sameColour(got, want)) << int(got.r) << " " << int(got.g) << " " << int(got.b) << " for "
                                               << int(want.r) << " " << int(want.g) << " " << int(want.b);
            ++checked;
        }
    EXPECT_GT(checked, 1500);
    // The middle is magnified: the middle block spans more window pixels than picture pixels.
    const auto middle = blockColour(400, 250);
    const testing::PixelBox box = testing::boxOf(p, [&](testing::Pixel c) { return sameColour(c, middle); });
    EXPECT_GT(box.right - box.left + 1, 80 * 1.05) << "a 100-pixel block of the picture is 80 window pixels flat";
    EXPECT_EQ(testing::takeGlError(), 0u);
}

TEST_F(PostPass, TunnelVisionDarkensTheRimOnly) {
    const auto white = [](const Screen&) {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(0, 0, 0, 1);
    };
    post->render(white, camera, 0);
    const testing::Pixels clear = testing::Pixels::readBack(window);
    post->render(white, camera, 0.8f);
    const testing::Pixels tunnel = testing::keepPicture(window, "world_post_tunnel.png");
    EXPECT_GT(clear.at(5, 5).r, 250) << "nothing darkens without tunnel vision";
    EXPECT_GT(tunnel.at(320, 200).r, 250) << "the middle stays as it was";
    EXPECT_LT(tunnel.at(5, 5).r, 80) << "the corner darkens";
    EXPECT_LT(tunnel.at(635, 200).r, 200) << "and the sides";
    EXPECT_LT(tunnel.at(635, 200).r, tunnel.at(560, 200).r) << "more towards the rim";
}

TEST_F(PostPass, WithoutTheReMappingThePictureLandsPixelForPixel) {
    testing::clearTestWindow(1.0f);
    Screen drawnAt;
    post->renderUnmapped([&](const Screen& image) { drawnAt = image; drawBlocks(image); });
    EXPECT_EQ(drawnAt.width, 640) << "drawn at the window's size";
    const testing::Pixels p = testing::Pixels::readBack(window);
    for (int y = 0; y < 400; y += 7)
        for (int x = 0; x < 640; x += 13)
            ASSERT_TRUE(sameColour(p.at(x, y), blockColour(x, y))) << x << ", " << y;
    for (auto [x, y] : {std::pair{99, 0}, {100, 0}, {0, 99}, {0, 100}, {639, 399}})
        EXPECT_TRUE(sameColour(p.at(x, y), blockColour(x, y))) << x << ", " << y << ": not blurred nor shifted";
}

// Where the overlays will cover the window (the cockpit panel's opaque cross) the pass lays
// no picture: the pixels there keep what the window held, every pixel round them is laid as
// without it, and the pass lays fewer pixels by most of the covered area.
TEST_F(PostPass, UnderWhatCoversTheWindowAfterwardsNoPictureIsLaid) {
    const auto laid = [&](const std::vector<ScreenRect>& covered, testing::Pixels& picture) {
        testing::clearTestWindow(1.0f);
        GLuint query = 0;
        glGenQueries(1, &query);
        post->render(
            [&](const Screen& image) {
                drawBlocks(image);
                // The scene's own pixels are not the pass's: counted from here on.
                glBeginQuery(GL_SAMPLES_PASSED, query);
            },
            camera, 0, covered);
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint samples = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
        glDeleteQueries(1, &query);
        picture = testing::Pixels::readBack(window);
        return static_cast<double>(samples);
    };
    // A band across the window's lower part and a column through it, as the panel's cross.
    const ScreenRect band{150, 40, 490, 130}, column{200, 10, 440, 150};
    testing::Pixels whole, covered;
    const double all = laid({}, whole);
    const double fewer = laid({band, column}, covered);
    EXPECT_EQ(all, 640.0 * 400) << "the grid lays every window pixel once";
    const auto inside = [](const ScreenRect& r, int x, int y) {
        return x + 0.5f > r.left && x + 0.5f < r.right && y + 0.5f > r.bottom && y + 0.5f < r.top;
    };
    int kept = 0, wrong = 0;
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x) {
            const bool under = inside(band, x, y) || inside(column, x, y);
            const testing::Pixel a = covered.at(x, y), b = whole.at(x, y);
            if (!under) wrong += a.r != b.r || a.g != b.g || a.b != b.b;
            if (under) kept += a.r == 255 && a.g == 255 && a.b == 255;
        }
    EXPECT_EQ(wrong, 0) << "pixels outside the covered area differ";
    const double area = (490 - 150) * (130 - 40) + (440 - 200) * ((150 - 130) + (40 - 10));
    EXPECT_LT(fewer, all - 0.7 * area);
    EXPECT_EQ(all - fewer, kept) << "every pixel not laid kept the window's own";
    EXPECT_EQ(testing::takeGlError(), 0u);
}

// The cockpit, the menus and the faders draw over the frame in window pixels with the fixed
// pipeline: the frame without the re-mapping must leave them the state the re-mapping leaves,
// whatever the scene ended with.
TEST_F(PostPass, WithoutTheReMappingTheOverlaysStillDrawOverThePicture) {
    testing::clearTestWindow(1.0f);
    post->renderUnmapped([&](const Screen& image) {
        drawBlocks(image);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_NEVER);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT_AND_BACK);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    });
    useNoShader();
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glVertex2f(300, 150);
    glVertex2f(340, 150);
    glVertex2f(340, 190);
    glVertex2f(300, 190);
    glEnd();
    const testing::Pixels p = testing::keepPicture(window, "world_post_unmapped_overlay.png");
    glDepthFunc(GL_LESS);
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    EXPECT_EQ(testing::takeGlError(), 0u);
    EXPECT_TRUE(sameColour(p.at(320, 170), {255, 255, 255})) << "the overlay lands at its window pixels";
    EXPECT_TRUE(sameColour(p.at(295, 170), blockColour(295, 170))) << "over the picture, beside it";
    EXPECT_TRUE(sameColour(p.at(320, 195), blockColour(320, 195)));
    EXPECT_TRUE(sameColour(p.at(5, 5), blockColour(5, 5)));
}

// Columns of one pixel, black and white by turns, over the whole picture.
void drawStripes(const Screen& image) {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    image.setOrtho();
    useNoShader();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glColor4f(0, 0, 0, 1);
    glBegin(GL_LINES);
    for (int x = 1; x < image.width; x += 2) {
        glVertex2f(static_cast<float>(x) + 0.5f, 0);
        glVertex2f(static_cast<float>(x) + 0.5f, static_cast<float>(image.height));
    }
    glEnd();
    glEnable(GL_BLEND);
}

// A picture larger than the window is drawn smaller, each window pixel a blend of the texels it
// covers; one of the window's size shows each texel whole.
TEST(PostSampling, ALargerPictureIsBlendedAndOneOfTheWindowsSizeShownTexelByTexel) {
    struct Case {
        int width, height;
        bool blended;
    };
    for (const Case c : {Case{640, 400, true}, Case{1280, 800, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Screen window = testing::openTestWindow(c.width, c.height);
        Camera camera;
        camera.fov = 90;
        auto quiet = std::make_unique<testing::CaptureStdout>();
        PanoramicRenderer post(window);
        quiet.reset();
        post.render(drawStripes, camera, 0);
        const testing::Pixels p = testing::Pixels::readBack(window);
        post.release();
        int grey = 0, counted = 0;
        for (int y = c.height / 4; y < 3 * c.height / 4; y += 17)
            for (int x = c.width / 4; x < 3 * c.width / 4; ++x, ++counted) grey += p.at(x, y).r > 40 && p.at(x, y).r < 215;
        if (c.blended)
            EXPECT_GT(grey, counted / 4);
        else
            EXPECT_EQ(grey, 0);
        EXPECT_EQ(testing::takeGlError(), 0u);
    }
}

}  // namespace
}  // namespace zelmora
