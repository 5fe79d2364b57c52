#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

#include "framework/screenFader.h"
#include "support/testWindow.h"

namespace zelmora {
namespace {

// Grey with a white block on its left half, depth testing left on as a scene leaves it.
void drawScene(const Screen& window) {
    testing::clearTestWindow(40.0f / 255);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(0, float(window.height));
    glVertex2f(float(window.width) / 2, float(window.height));
    glVertex2f(float(window.width) / 2, 0);
    glEnd();
    glEnable(GL_DEPTH_TEST);
}

TEST(ScreenFaderWindow, DrawsItsColourOverTheWholeWindowOnlyWhenItShows) {
    const Screen window = testing::openTestWindow(320, 200);
    ScreenFader fader;
    struct Case {
        const char* picture;
        void (*set)(ScreenFader&);
        testing::Pixel onWhite, onGrey;
    };
    const Case cases[] = {
        {"screenFader_idle.bmp", [](ScreenFader&) {}, {255, 255, 255}, {40, 40, 40}},
        {"screenFader_red.bmp", [](ScreenFader& f) { f.fadeTo({1, 0, 0, 1}, 0); }, {255, 0, 0},
         {255, 0, 0}},
        {"screenFader_half_black.bmp", [](ScreenFader& f) { f.fadeTo({0, 0, 0, 0.5f}, 0); },
         {128, 128, 128}, {20, 20, 20}},
        {"screenFader_flash.bmp", [](ScreenFader& f) { f.flash({1, 1, 1, 1}, 0.08f); },
         {255, 255, 255}, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        drawScene(window);
        c.set(fader);
        fader.draw(window);
        const testing::Pixels pixels = testing::keepPicture(window, c.picture);
        for (auto [x, y] :
             {std::pair{0, 0}, {159, 199}, {80, 100}, {160, 0}, {319, 199}, {240, 100}}) {
            const testing::Pixel want = x < 160 ? c.onWhite : c.onGrey;
            const testing::Pixel p = pixels.at(x, y);
            const std::string where =
                std::string(c.picture) + " at " + std::to_string(x) + "," + std::to_string(y);
            EXPECT_NEAR(p.r, want.r, 2) << where;
            EXPECT_NEAR(p.g, want.g, 2) << where;
            EXPECT_NEAR(p.b, want.b, 2) << where;
        }
    }
    EXPECT_EQ(testing::takeGlError(), 0u);
}

}  // namespace
}  // namespace zelmora
