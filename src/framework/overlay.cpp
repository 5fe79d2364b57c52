#include "framework/overlay.h"

#include <GL/glew.h>

#include <algorithm>
#include <cassert>

#include "framework/gui.h"

namespace zelmora {

Overlay::~Overlay() {
    // A child kept alive by someone else must not point back at this overlay.
    for (const auto& child : children)
        if (child->parentOverlay == this) child->parentOverlay = nullptr;
}

void Overlay::centreOrigin() { setOrigin(width / 2, height / 2); }

void Overlay::setOrigin(float ox, float oy) {
    originX = ox;
    originY = oy;
}

void Overlay::move(float dx, float dy) {
    x += dx;
    y += dy;
    for (const auto& child : children) child->move(dx, dy);
}

void Overlay::add(std::shared_ptr<Overlay> child, float px, float py) {
    assert(child && child.get() != this);
    if (child->parentOverlay) child->parentOverlay->takeOut(*child);
    child->move(px - child->originX, py - child->originY);
    child->parentOverlay = this;
    children.push_back(std::move(child));
}

std::shared_ptr<Overlay> Overlay::takeOut(Overlay& child) {
    const auto found = std::find_if(children.begin(), children.end(),
                                    [&](const auto& c) { return c.get() == &child; });
    if (found == children.end()) return nullptr;
    std::shared_ptr<Overlay> taken = std::move(*found);
    children.erase(found);
    taken->parentOverlay = nullptr;
    return taken;
}

void Overlay::remove(Overlay& child) {
    if (child.parentOverlay != this) return;
    // Held to the end, so that the child outlives its own clean-up.
    const std::shared_ptr<Overlay> taken = takeOut(child);
    taken->move(-taken->x, -taken->y);
    taken->cancelClicks();
}

void Overlay::dispose() {
    cancelClicks();
    // Taken out first: a child's own disposal may reach back into this list.
    std::vector<std::shared_ptr<Overlay>> gone;
    gone.swap(children);
    for (const auto& child : gone) {
        child->parentOverlay = nullptr;
        child->dispose();
    }
    background.reset();
}

void Overlay::cancelClicks() {
    for (const auto& child : children) child->cancelClicks();
}

bool Overlay::shown() const {
    for (const Overlay* o = this; o; o = o->parentOverlay)
        if (!o->visible) return false;
    return true;
}

bool Overlay::contains(float pixelX, float pixelY) const {
    const auto edge = [](float units) { return static_cast<float>(toPixels(units)); };
    return edge(x) <= pixelX && pixelX < edge(x + width) && edge(y) <= pixelY &&
           pixelY < edge(y + height);
}

void Overlay::drawSelf() {
    if (!background) return;
    setColour(colour);
    background->draw(static_cast<float>(toPixels(x)),
                     static_cast<float>(guiScreen.height - toPixels(y)), pixelsPerUnit);
}

void Overlay::draw() {
    if (!visible) return;
    const float cx = static_cast<float>(toPixels(x + width / 2));
    const float cy = static_cast<float>(guiScreen.height - toPixels(y + height / 2));
    glPushMatrix();
    glTranslatef(cx, cy, 0);
    glScalef(scale, scale, scale);
    glTranslatef(-cx, -cy, 0);
    drawSelf();
    for (const auto& child : children) child->draw();
    glPopMatrix();
}

void Overlay::update(float dt) {
    const GuiPoint mouse = mouseInGuiPixels();
    hovered = contains(mouse.x, mouse.y);
    updateChildren(dt);
}

void Overlay::updateChildren(float dt) {
    // A button's action may add, remove or dispose overlays anywhere in the tree, this one
    // included: the copy keeps every child alive to the end of the loop, and a child that has
    // left this overlay meanwhile is not updated any more.
    const std::vector<std::shared_ptr<Overlay>> current = children;
    for (const auto& child : current)
        if (child->parentOverlay == this) child->update(dt);
}

std::shared_ptr<Overlay> overlayFromSprite(const Sprite& sprite) {
    auto overlay = std::make_shared<Overlay>();
    overlay->background = sprite;
    overlay->width = sprite.right - sprite.left;
    overlay->height = sprite.bottom - sprite.top;
    return overlay;
}

}  // namespace zelmora
