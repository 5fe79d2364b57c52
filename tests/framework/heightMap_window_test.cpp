#include <GL/glew.h>
#include <gtest/gtest.h>

#include "framework/heightMap.h"
#include "support/testWindow.h"

namespace zelmora {
namespace {

TEST(HeightMapWindow, TheFirstDrawCompilesOneListThatDrawsTheSurface) {
    testing::openTestWindow();
        testing::clearTestWindow();
    seedRandom(4);
    HeightMap map(std::vector<uint8_t>(16 * 16, 128), 16, 16, 400, 400, 10);
    // Looking straight down the y axis over the whole surface.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-320, 320, -200, 200, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90, 1, 0, 0);
    glColor4f(1, 1, 1, 1);
    map.draw();
    EXPECT_TRUE(map.compiled);
    const uint32_t list = map.displayList;
    EXPECT_NE(list, 0u);
    map.draw();
    EXPECT_EQ(map.displayList, list) << "compiled once";
    EXPECT_EQ(testing::readPixel(320, 200)[0], 255) << "the middle is covered";
    EXPECT_EQ(testing::readPixel(10, 200)[0], 0) << "beyond its 400-unit width it is not";
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_EQ(testing::takeGlError(), 0u);
}

}  // namespace
}  // namespace zelmora
