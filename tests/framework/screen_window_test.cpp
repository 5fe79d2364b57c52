#include <GL/glew.h>
#include <gtest/gtest.h>

#include "framework/screen.h"
#include "support/testWindow.h"

namespace zelmora {
namespace {

struct Matrices {
    GLfloat projection[16];
    GLfloat modelView[16];
    GLint viewport[4];
};

Matrices current() {
    Matrices m{};
    glGetFloatv(GL_PROJECTION_MATRIX, m.projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, m.modelView);
    glGetIntegerv(GL_VIEWPORT, m.viewport);
    return m;
}

TEST(ScreenWindow, OrthoMapsUnitsToPixelsOrToTheVirtualSize) {
    Screen window = testing::openTestWindow(640, 400);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(5, 5, 0);
    glViewport(0, 0, 10, 10);
    struct Case {
        Screen virtualSize;
        float width, height;
    };
    Screen gui;
    gui.set(1024, 768, 0);
    for (const Case& c : {Case{Screen(), 640, 400}, Case{gui, 1024, 768}}) {
        window.setOrtho(c.virtualSize);
        Matrices m = current();
        EXPECT_EQ(m.viewport[2], 640);
        EXPECT_EQ(m.viewport[3], 400);
        EXPECT_FLOAT_EQ(m.projection[0], 2 / c.width);
        EXPECT_FLOAT_EQ(m.projection[5], 2 / c.height);
        EXPECT_FLOAT_EQ(m.projection[12], -1);
        EXPECT_FLOAT_EQ(m.projection[13], -1);
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m.modelView[i], i % 5 == 0 ? 1 : 0) << i;
    }
}

}  // namespace
}  // namespace zelmora
