#include "framework/screenFader.h"

#include <GL/glew.h>

#include "framework/screen.h"
#include "framework/shaders.h"

namespace zelmora {

namespace {

// Below this alpha the layer cannot be seen, and drawing it would cost a full-screen fill.
constexpr float invisibleAlpha = 0.001f;

}  // namespace

void ScreenFader::fadeTo(Colour colour, float seconds, std::function<void()> action) {
    targetColour = colour;
    startColour = currentColour;
    // A negative time would extrapolate away from the target and never end.
    duration = seconds > 0.0f ? seconds : 0.0f;
    elapsed = 0.0f;
    done = false;
    onDone = std::move(action);
    if (duration == 0.0f) finish();
}

void ScreenFader::flash(Colour colour, float seconds) {
    flashColour = colour;
    flashTime = seconds;
}

void ScreenFader::update(float dt) {
    flashTime -= dt;
    if (done || duration == 0.0f) return;
    elapsed += dt;
    const float t = elapsed / duration;
    if (t >= 1.0f) {
        finish();
        return;
    }
    currentColour = mix(startColour, targetColour, t);
}

void ScreenFader::finish() {
    currentColour = targetColour;
    done = true;
    // Taken out first: the action commonly starts the next fade, which replaces onDone, and
    // may even delete this fader.
    std::function<void()> action = std::move(onDone);
    onDone = nullptr;
    if (action) action();
}

bool ScreenFader::visible() const {
    return currentColour.a >= invisibleAlpha || flashTime > 0.0f;
}

Colour ScreenFader::shownColour() const {
    return flashTime > 0.0f ? flashColour : currentColour;
}

// A layer this close to opaque shows, on 8 bits a colour, exactly what an opaque one shows: what
// lies under it changes no pixel by as much as half a step.
constexpr float opaqueAlpha = 1.0f - 0.5f / 255.0f;

bool ScreenFader::opaque() const { return visible() && shownColour().a >= opaqueAlpha; }

void ScreenFader::draw(const Screen& window) {
    if (!visible()) return;
    window.setOrtho();
    const Colour colour = shownColour();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    useNoShader();
    glColor4f(colour.r, colour.g, colour.b, colour.a);
    const auto w = static_cast<float>(window.width);
    const auto h = static_cast<float>(window.height);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(0, h);
    glVertex2f(w, h);
    glVertex2f(w, 0);
    glEnd();
}

}  // namespace zelmora
