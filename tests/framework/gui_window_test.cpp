// The overlay tree drawn in a real window: a picture, a line of text and a menu with its hovered
// item grown, each checked where its pixels land. The picture is kept as "gui_overlays.bmp" in
// the run directory.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "framework/button.h"
#include "framework/gui.h"
#include "framework/input.h"
#include "framework/texture.h"
#include "support/testWindow.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using testing::Pixel;
using testing::PixelBox;

bool red(Pixel p) { return p.r > 200 && p.g < 60 && p.b < 60; }
bool green(Pixel p) { return p.g > 100 && p.r < 60 && p.b < 60; }
bool white(Pixel p) { return p.r > 100 && p.g > 100 && p.b > 100; }

class GuiWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // 1.5 pixels per GUI unit: positions and the picture's size are scaled, text is not.
        screen = testing::openTestWindow(800, 600);
        initGui(screen);
        clicksEnabled = true;
        leftButton = false;
        mouseX = mouseY = -1000;
        texture.setImage(solidImage(32, 16, {255, 0, 0, 255}), {});
    }
    void TearDown() override {
        gui.dispose();
        texture.release();
        shutdownFonts();
        Screen defaultWindow;
        defaultWindow.set(640, 400, 0);
        initGui(defaultWindow);
    }

    static TextureImage solidImage(int32_t w, int32_t h, std::array<uint8_t, 4> rgba) {
        TextureImage image{w, h, w, h, 4, PixelOrder::rgba, false, false, {}};
        for (int32_t i = 0; i < w * h; ++i)
            image.pixels.insert(image.pixels.end(), rgba.begin(), rgba.end());
        return image;
    }
    static Font& font(int pixels) {
        return *getFontAtPath((testing::runDir() / "fonts/PetitaMedium.ttf").string(), 32, 128,
                              pixels);
    }
    testing::Pixels drawn(const std::string& keep = "") {
        testing::clearTestWindow(0);
        gui.render(screen);
        if (keep.empty()) return testing::Pixels::readBack(screen);
        return testing::keepPicture(screen, keep);
    }
    // The window rectangle (y up, inclusive) of an overlay's GUI box.
    PixelBox windowBox(const Overlay& o) const {
        return {toPixels(o.x), screen.height - toPixels(o.y + o.height),
                toPixels(o.x + o.width) - 1, screen.height - toPixels(o.y) - 1};
    }

    Screen screen;
    Gui gui;
    Texture texture;
};

TEST_F(GuiWindow, PictureTextAndMenuLandWhereTheirOverlaysAre) {
    // A 32 × 16 picture: one sprite pixel per GUI unit, above the overlay's top-left corner.
    auto picture = overlayFromSprite(Sprite(texture, 0, 0, 32, 16, 0, 0));
    gui.add(picture, 100, 100);
    auto title = TextOverlay::create("Zelmora", font(30));
    title->colour = {0, 1, 0, 1};
    gui.add(title, 100, 150);
    auto menu = std::make_shared<Menu>();
    menu->font = &font(20);
    menu->addItem("Free flight", nullptr);
    menu->addItem("Quit", nullptr);
    gui.add(menu, 300, 250);
    const Button& quit = *menu->buttons[1];
    // Hovering the second item: its text turns the hover colour and it grows about its centre.
    mouseX = static_cast<float>(toPixels(quit.x + quit.width / 2));
    mouseY = static_cast<float>(toPixels(quit.y + quit.height / 2));
    gui.update(0.01f);
    ASSERT_TRUE(quit.hovered);
    const testing::Pixels shot = drawn("gui_overlays.bmp");
    EXPECT_EQ(testing::takeGlError(), 0u);
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1) << "drawing leaves the matrix stack as it found it";

    // Picture: GUI (100, 84) to (132, 100) is window x 150..197, rows 450..473 from the bottom.
    const PixelBox picturePixels = testing::boxOf(shot, red);
    EXPECT_EQ(picturePixels.left, 150);
    EXPECT_EQ(picturePixels.right, 197);
    EXPECT_EQ(picturePixels.bottom, 450);
    EXPECT_EQ(picturePixels.top, 473);

    // Text: inside its box (one line high, from window row 375 downwards), filling most of it.
    const PixelBox box = windowBox(*title);
    const PixelBox text = testing::boxOf(shot, green);
    ASSERT_FALSE(text.empty());
    EXPECT_GE(text.left, box.left);
    EXPECT_LE(text.right, box.right + 1);
    EXPECT_GE(text.bottom, box.bottom - 1);
    EXPECT_LE(text.top, box.top + 1);
    EXPECT_GT(text.right - text.left, (box.right - box.left) * 3 / 4);
    EXPECT_GT(text.top - text.bottom, (box.top - box.bottom) / 3);

    // Menu: the first item is drawn inside its own box...
    const Button& first = *menu->buttons[0];
    PixelBox firstArea = windowBox(first);
    firstArea.bottom += (firstArea.top - firstArea.bottom) / 2;  // its upper half, clear of Quit
    const PixelBox firstText = testing::boxWithin(shot, firstArea, white);
    ASSERT_FALSE(firstText.empty());
    EXPECT_GE(firstText.left, toPixels(first.x));
    EXPECT_LE(firstText.right, toPixels(first.x + first.width));

    // ... and the hovered one reaches past its box on both sides, by about 13 % of its text.
    const PixelBox quitBox = windowBox(quit);
    const int32_t middle = (quitBox.bottom + quitBox.top) / 2;
    const PixelBox band{quitBox.left - 40, middle - 3, quitBox.right + 40, middle + 3};
    const PixelBox grown = testing::boxWithin(shot, band, white);
    menu->buttons[1]->scale = 1.0f;
    const PixelBox plain = testing::boxWithin(drawn(), band, white);
    ASSERT_FALSE(grown.empty());
    ASSERT_FALSE(plain.empty());
    const float ratio = float(grown.right - grown.left) / float(plain.right - plain.left);
    EXPECT_NEAR(ratio, 1.13f, 0.05f);
    EXPECT_NEAR((grown.left + grown.right) / 2.0f, (plain.left + plain.right) / 2.0f, 1.5f);
}

TEST_F(GuiWindow, AHiddenOverlayHidesItsSubtree) {
    auto panel = overlayFromSprite(Sprite(texture, 0, 0, 32, 16, 0, 0));
    auto inner = overlayFromSprite(Sprite(texture, 0, 0, 32, 16, 0, 0));
    panel->add(inner, 200, 200);
    gui.add(panel, 100, 100);
    EXPECT_FALSE(testing::boxOf(drawn(), red).empty());
    panel->visible = false;
    EXPECT_TRUE(testing::boxOf(drawn(), red).empty());
}

}  // namespace
}  // namespace zelmora
