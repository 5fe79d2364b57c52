/*
 * Draws into a render target in a live GL context and reads the texture back to see what arrived.
 * The fixture opens and clears the window before a test builds its target, since the target's
 * constructor already sets up a framebuffer. Reading goes in two steps: texels fetches the whole
 * image and records its size in the fixture, and texel uses that width to find one pixel, so
 * texels has to run first. The tests look for GL errors before they release the target.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "framework/renderToTexture.h"
#include "support/testWindow.h"
#include "support/testing.h"

namespace zelmora {
namespace {

class RenderTargetWindow : public ::testing::Test {
protected:
    void SetUp() override {
        testing::openTestWindow();
        testing::clearTestWindow();
        window.set(640, 400, 0);
    }
    // The texture's texels, RGBA, row 0 at the bottom.
    std::vector<uint8_t> texels(RTTHandler& target) {
        // The size is asked of GL, not taken from the target, so a texture reallocated at another
        // size would show.
        GLint w = 0, h = 0;
        target.bindTexture();
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        std::vector<uint8_t> data(static_cast<size_t>(w) * h * 4);
        // Rows are packed without padding, which the stride of width times 4 bytes in texel relies
        // on.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
        textureWidth = w;
        textureHeight = h;
        return data;
    }
    std::array<uint8_t, 4> texel(const std::vector<uint8_t>& data, int x, int y) const {
        // No bounds check: x and y must lie inside the image last read. At 640 by 400, texel (639,
        // 399) starts at byte (399 * 640 + 639) * 4 = 1023996, the last four of 1024000.
        const uint8_t* p = data.data() + (static_cast<size_t>(y) * textureWidth + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    Screen window;
    GLint textureWidth = 0, textureHeight = 0;
};

TEST_F(RenderTargetWindow, DrawingBetweenBeginAndEndLandsInTheTexturesLowerLeftPart) {
    testing::CaptureStdout out;
    RTTHandler target(window);
    EXPECT_EQ(out.take(), "Setting up framebuffer... OpenGL framebuffer setup okay\r\n");
    // The software renderer takes textures of any size: the target is the window's, unpadded.
    ASSERT_TRUE(GLEW_ARB_texture_non_power_of_two);
    EXPECT_EQ(target.textureWidth, 640);
    EXPECT_EQ(target.textureHeight, 400);
    EXPECT_FLOAT_EQ(target.uMax, 1);
    EXPECT_FLOAT_EQ(target.vMax, 1);

    target.begin();
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    target.end(window);
    // The clear colour is GL state that outlives the target's begin and end, so it is put back to
    // black.
    glClearColor(0, 0, 0, 1);
    EXPECT_EQ(testing::readPixel(10, 10)[1], 0) << "the window was not drawn into";

    const std::vector<uint8_t> data = texels(target);
    EXPECT_EQ(textureWidth, 640);
    // The four corners and the middle; 639 and 399 are the last column and row, so a picture that
    // stops short of the edge fails.
    for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 399}, {639, 399}, {320, 200}}) {
        const auto t = texel(data, x, y);
        EXPECT_EQ(t[0], 0) << x << "," << y;
        EXPECT_EQ(t[1], 255) << x << "," << y;
    }
    EXPECT_EQ(testing::takeGlError(), 0u);
    target.release();
}

TEST_F(RenderTargetWindow, CopyingTheWindowKeepsTheTargetWhole) {
    testing::CaptureStdout out;
    RTTHandler target(window);
    out.take();
    // A bright window, so that red and blue of 255 in the texture can only come from the copy.
    testing::clearTestWindow(1.0f);
    target.copyFromScreen(window);
    const std::vector<uint8_t> data = texels(target);
    EXPECT_EQ(textureWidth, 640) << "the texture keeps its size, so uMax and vMax still hold";
    EXPECT_EQ(textureHeight, 400);
    EXPECT_EQ(texel(data, 5, 5)[0], 255);
    EXPECT_EQ(texel(data, 639, 399)[2], 255);

    target.begin();
    // The status is that of the framebuffer bound now, hence the check between begin and end.
    // Attached images must agree in size here, so a copy that resized the texture could leave the
    // target incomplete.
    EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
    target.end(window);
    EXPECT_EQ(testing::takeGlError(), 0u);
    target.release();
}

// A driver without frame buffer objects: the picture is drawn in the window itself and the
// target takes a copy of it at the end.
TEST_F(RenderTargetWindow, WithoutFrameBufferObjectsTheWindowsPictureIsCopiedAtTheEnd) {
    testing::CaptureStdout out;
    RTTHandler target(window);
    out.take();
    // Cleared after construction, so only begin and end see a driver without framebuffer objects.
    target.available = false;
    target.begin();
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    EXPECT_EQ(testing::readPixel(10, 10)[0], 255) << "drawn in the window";
    target.end(window);
    const std::vector<uint8_t> data = texels(target);
    for (auto [x, y] : {std::pair{0, 0}, {639, 399}, {320, 200}}) {
        const auto t = texel(data, x, y);
        EXPECT_EQ(t[0], 255) << x << "," << y;
        EXPECT_EQ(t[1], 0) << x << "," << y;
    }
    EXPECT_EQ(testing::takeGlError(), 0u);
    // Set back so that release meets the target in the state it was constructed in.
    target.available = true;
    target.release();
}

}  // namespace
}  // namespace zelmora
