#include <GL/glew.h>
#include <gtest/gtest.h>

#include "framework/screenFader.h"
#include "support/testWindow.h"

namespace zelmora {
namespace {

TEST(ScreenFaderWindow, DrawsItsColourOverTheWholeWindowOnlyWhenItShows) {
    const Screen window = testing::openTestWindow(320, 200);
    ScreenFader fader;
    struct Case {
        const char* what;
        void (*set)(ScreenFader&);
        testing::Pixel expected;
    };
    const Case cases[] = {
        {"idle at alpha 0", [](ScreenFader&) {}, {40, 40, 40}},
        {"opaque red", [](ScreenFader& f) { f.fadeTo({1, 0, 0, 1}, 0); }, {255, 0, 0}},
        {"half black over grey", [](ScreenFader& f) { f.fadeTo({0, 0, 0, 0.5f}, 0); }, {20, 20, 20}},
        {"a white flash over it", [](ScreenFader& f) { f.flash({1, 1, 1, 1}, 0.08f); }, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        testing::clearTestWindow(40.0f / 255);
        c.set(fader);
        glEnable(GL_DEPTH_TEST);  // left on by a scene; the fader must draw over it anyway
        fader.draw(window);
        const testing::Pixels pixels = testing::Pixels::readBack(window);
        for (auto [x, y] : {std::pair{0, 0}, {319, 199}, {160, 100}}) {
            const testing::Pixel p = pixels.at(x, y);
            EXPECT_NEAR(p.r, c.expected.r, 2) << c.what << " at " << x << "," << y;
            EXPECT_NEAR(p.g, c.expected.g, 2) << c.what << " at " << x << "," << y;
            EXPECT_NEAR(p.b, c.expected.b, 2) << c.what << " at " << x << "," << y;
        }
    }
    EXPECT_EQ(testing::takeGlError(), 0u);
}

}  // namespace
}  // namespace zelmora
