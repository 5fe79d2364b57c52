/*
 * Checks two calculations behind the render target by their results alone: the texture size chosen
 * for a window with the share of it the picture covers, and the text for a framebuffer status. The
 * sizes are a parameter table, so each row runs and fails as a test of its own. The statuses are
 * looped over inside one test, which prints the status that failed.
 */
#include "framework/renderToTexture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace zelmora {
namespace {

struct SizeCase {
    int width, height;
    // True keeps the window's exact size; false rounds each side up to a power of two, and a side
    // that already is one, such as 1024, stays.
    bool anySize;
    int textureWidth, textureHeight;
    // Window side over texture side: 640 by 400 in 1024 by 512 gives 640/1024 = 0.625 and 400/512
    // = 0.78125.
    float uMax, vMax;
};

class TargetSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(TargetSizes, AreTheWindowsOwnOrTheNextPowersOfTwoAndTheCoveredShare) {
    Screen window;
    window.set(GetParam().width, GetParam().height, 0);
    const RenderTargetSize size = renderTargetSize(window, GetParam().anySize);
    EXPECT_EQ(size.textureWidth, GetParam().textureWidth);
    EXPECT_EQ(size.textureHeight, GetParam().textureHeight);
    EXPECT_FLOAT_EQ(size.uMax, GetParam().uMax);
    EXPECT_FLOAT_EQ(size.vMax, GetParam().vMax);
}

INSTANTIATE_TEST_SUITE_P(Windows, TargetSizes,
                         ::testing::Values(SizeCase{1024, 768, false, 1024, 1024, 1, 0.75f},
                                           SizeCase{640, 400, false, 1024, 512, 0.625f, 0.78125f},
                                           SizeCase{1280, 800, false, 2048, 1024, 0.625f, 0.78125f},
                                           SizeCase{512, 512, false, 512, 512, 1, 1},
                                           SizeCase{1280, 800, true, 1280, 800, 1, 1},
                                           SizeCase{800, 500, true, 800, 500, 1, 1},
                                           SizeCase{999, 600, true, 999, 600, 1, 1}));

TEST(FramebufferStatus, EachStatusHasItsLine) {
    // The last two rows share the fallback text: a status with no line of its own, and 0.
    const std::pair<GLenum, const char*> table[] = {
        {GL_FRAMEBUFFER_COMPLETE_EXT, "OpenGL framebuffer setup okay"},
        {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT, "OpenGL framebuffer missing attachment."},
        {GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT,
         "OpenGL framebuffer attached images must have same dimensions."},
        {GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT,
         "OpenGL framebuffer attached images must have same format."},
        {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT, "OpenGL framebuffer missing draw buffer."},
        {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT, "OpenGL framebuffer missing read buffer."},
        {GL_FRAMEBUFFER_UNSUPPORTED_EXT, "OpenGL framebuffer format not supported. "},
        {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT, "Unknown framebuffer error"},
        {0, "Unknown framebuffer error"},
    };
    for (const auto& [status, text] : table) EXPECT_EQ(framebufferStatusText(status), text) << status;
}

}  // namespace
}  // namespace zelmora
