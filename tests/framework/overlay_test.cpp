#include "framework/overlay.h"

#include <gtest/gtest.h>

#include "framework/texture.h"
#include "gui_fixture.h"

namespace zelmora {
namespace {

using testing::GuiTest;

std::shared_ptr<Overlay> box(float w, float h) {
    auto o = std::make_shared<Overlay>();
    o->width = w;
    o->height = h;
    return o;
}

TEST_F(GuiTest, AddPlacesTheOriginAndMoveCarriesTheSubtree) {
    Overlay root;
    auto parent = box(50, 50);
    auto child = box(10, 10);
    child->setOrigin(5, 5);
    root.add(parent, 20, 30);
    parent->add(child, 100, 100);
    EXPECT_FLOAT_EQ(child->x, 95);
    EXPECT_FLOAT_EQ(child->y, 95);
    EXPECT_EQ(child->parent(), parent.get());

    parent->move(10, -10);
    EXPECT_FLOAT_EQ(parent->x, 30);
    EXPECT_FLOAT_EQ(child->x, 105);
    EXPECT_FLOAT_EQ(child->y, 85);

    // Back to (0, 0), with the child keeping its place relative to it.
    root.remove(*parent);
    EXPECT_FLOAT_EQ(parent->x, 0);
    EXPECT_FLOAT_EQ(parent->y, 0);
    EXPECT_FLOAT_EQ(child->x, 75);
    EXPECT_FLOAT_EQ(child->y, 65);
    EXPECT_TRUE(root.children.empty());
    EXPECT_EQ(parent->parent(), nullptr);
}

TEST_F(GuiTest, CentreOriginIsHalfTheSize) {
    auto o = box(30, 40);
    o->centreOrigin();
    Overlay root;
    root.add(o, 100, 100);
    EXPECT_FLOAT_EQ(o->x, 85);
    EXPECT_FLOAT_EQ(o->y, 80);
}

TEST_F(GuiTest, AnOverlayBelongsToOneParentAtATime) {
    Overlay first, second;
    auto o = box(10, 10);
    first.add(o, 10, 10);
    second.add(o, 20, 0);
    EXPECT_TRUE(first.children.empty());
    ASSERT_EQ(second.children.size(), 1u);
    EXPECT_EQ(o->parent(), &second);
    EXPECT_FLOAT_EQ(o->x, 30);  // moved on from where it stood, as add always does
    // Removing it from an overlay that does not hold it changes nothing.
    first.remove(*o);
    EXPECT_FLOAT_EQ(o->x, 30);
    EXPECT_EQ(o->parent(), &second);
}

TEST_F(GuiTest, DisposeEmptiesTheTreeAndDropsTheBackground) {
    Texture texture;
    texture.setImage(placeholderImage(), {});
    Overlay root;
    auto picture = overlayFromSprite(Sprite(texture, 0, 0, 1, 1, 0, 0));
    auto inner = box(1, 1);
    picture->add(inner, 0, 0);
    root.add(picture, 0, 0);
    root.background = picture->background;
    root.dispose();
    EXPECT_TRUE(root.children.empty());
    EXPECT_FALSE(root.background);
    EXPECT_FALSE(picture->background);
    EXPECT_TRUE(picture->children.empty());
    EXPECT_EQ(picture->parent(), nullptr);
    EXPECT_EQ(inner->parent(), nullptr);
}

TEST_F(GuiTest, AChildOutlivingItsParentForgetsIt) {
    auto child = box(1, 1);
    {
        Overlay parent;
        parent.add(child, 0, 0);
    }
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_TRUE(child->shown());
}

TEST_F(GuiTest, OverlayFromSpriteTakesTheRectanglesSize) {
    Texture texture;
    texture.setImage(TextureImage{128, 64, 100, 50, 4, PixelOrder::rgba, false, false,
                                  std::vector<uint8_t>(128 * 64 * 4)},
                     {});
    const Sprite sprite(texture, 10, 5, 70, 45, 0, 0);
    auto o = overlayFromSprite(sprite);
    EXPECT_FLOAT_EQ(o->width, 60);
    EXPECT_FLOAT_EQ(o->height, 40);
    ASSERT_TRUE(o->background);
    EXPECT_EQ(o->background->texture, &texture);
}

// An overlay at (10, 20) of 30 × 40, one pixel per unit.
struct HoverCase {
    float mouseX, mouseY;
    bool hovered;
};
const HoverCase hoverCases[] = {
    {10, 20, true},   {39.9f, 59.9f, true}, {25, 40, true},   {40, 30, false},
    {20, 60, false},  {9.9f, 30, false},    {20, 19.9f, false}, {-1000, -1000, false},
};

TEST_F(GuiTest, HoverIsAHalfOpenRectangleInGuiPixels) {
    Overlay root;
    auto o = box(30, 40);
    root.add(o, 10, 20);
    for (bool hidden : {false, true}) {
        // Neither the drawing scale nor visibility changes what the mouse is over.
        o->visible = !hidden;
        o->scale = hidden ? 3.0f : 1.0f;
        for (const HoverCase& c : hoverCases) {
            mouseAt(c.mouseX, c.mouseY);
            root.update(0.01f);
            EXPECT_EQ(o->hovered, c.hovered)
                << c.mouseX << ", " << c.mouseY << " hidden " << hidden;
        }
    }
}

TEST_F(GuiTest, HoverUsesGuiPixelsAtOtherScales) {
    // 1280 × 800: two pixels per unit, so the overlay spans pixels 20 to 79 across.
    setWindow(1280, 800);
    Overlay root;
    auto o = box(30, 40);
    root.add(o, 10, 20);
    const HoverCase cases[] = {{20, 40, true}, {79, 119, true}, {80, 50, false}, {19, 50, false}};
    for (const HoverCase& c : cases) {
        mouseAt(c.mouseX, c.mouseY);
        root.update(0.01f);
        EXPECT_EQ(o->hovered, c.hovered) << c.mouseX << ", " << c.mouseY;
    }
    // Full screen 640 × 400 on 16:9: the window's pixel 320 is GUI pixel 355.5.
    setWindow(640, 400, 16.0f / 9.0f);
    root.remove(*o);
    root.add(o, 350, 100);
    o->width = 10;
    mouseAt(320, 110);
    root.update(0.01f);
    EXPECT_TRUE(o->hovered);
}

TEST_F(GuiTest, AnInvisibleOverlaysChildrenGoOnUpdating) {
    Overlay root;
    auto hidden = box(100, 100);
    auto inner = box(10, 10);
    hidden->add(inner, 5, 5);
    root.add(hidden, 0, 0);
    hidden->visible = false;
    mouseAt(8, 8);
    root.update(0.01f);
    EXPECT_TRUE(hidden->hovered);
    EXPECT_TRUE(inner->hovered);
    EXPECT_FALSE(inner->shown());
    EXPECT_FALSE(hidden->shown());
    EXPECT_TRUE(root.shown());
}

}  // namespace
}  // namespace zelmora
