// The overlay tree every screen builds its 2D display from: rectangles in GUI units (see gui.h),
// each with an optional picture, a colour, visibility, a drawing scale about its centre and a
// mouse-hover flag, drawn after the 3D scene and updated once a frame in list order.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "framework/sprite.h"

namespace zelmora {

struct Colour {
    float r = 1, g = 1, b = 1, a = 1;
};

// A node of the tree. The tree shares its children: it keeps them alive, and a screen may keep
// its own handle on the overlays it changes later. Positions are absolute GUI coordinates (the
// top-left corner), so a parent carries its children only when it is moved.
class Overlay {
public:
    Overlay() = default;
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;
    virtual ~Overlay();

    void centreOrigin();
    void setOrigin(float ox, float oy);
    // Moves this overlay and its whole subtree.
    void move(float dx, float dy);
    // Places the child's origin point at (px, py) and appends it. A child that belongs to
    // another overlay leaves it first, so that no overlay is drawn twice.
    void add(std::shared_ptr<Overlay> child, float px, float py);
    // Takes the child out and back to (0, 0) with its subtree; its pending clicks are dropped.
    // Nothing happens when it is not a child of this overlay.
    void remove(Overlay& child);
    // Disposes and drops every child, drops the background and every pending click below.
    virtual void dispose();
    // The overlay's own content: the background picture, which extends upwards from the
    // top-left corner (one sprite pixel per GUI unit).
    virtual void drawSelf();
    // This overlay and its subtree, scaled about the centre; nothing while invisible.
    virtual void draw();
    // The hover test, then the children's updates; with the real frame time.
    virtual void update(float dt);
    // Drops the clicks waiting in this subtree (a screen that is gone never receives one).
    virtual void cancelClicks();

    // The overlay this one was added to; null at a root and once removed.
    [[nodiscard]] Overlay* parent() const { return parentOverlay; }
    // On screen: this overlay and all its ancestors are visible.
    [[nodiscard]] bool shown() const;
    // Whether a point in guiScreen pixels (y down) lies in the rectangle: half-open, ignoring
    // scale and visibility.
    [[nodiscard]] bool contains(float pixelX, float pixelY) const;

    std::vector<std::shared_ptr<Overlay>> children;
    float x = 0, y = 0;
    float width = 1, height = 1;
    float originX = 0, originY = 0;
    float scale = 1;
    bool visible = true;
    // The mouse was inside the rectangle at the last update.
    bool hovered = false;
    std::optional<Sprite> background;
    // What the background (and a text overlay's text) is tinted with.
    Colour colour;

protected:
    void updateChildren(float dt);

private:
    // The child's handle, out of the list; null when it is not there.
    std::shared_ptr<Overlay> takeOut(Overlay& child);

    Overlay* parentOverlay = nullptr;
};

// A new overlay the size of the sprite's rectangle, showing it.
std::shared_ptr<Overlay> overlayFromSprite(const Sprite& sprite);

}  // namespace zelmora
