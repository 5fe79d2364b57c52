// A full-screen coloured layer drawn over everything: it fades linearly from its current colour
// to a target colour over real frame time and then calls its completion action once, and it
// shows a short flash on top. Screens fade to and from black with it; the view owns two (the
// main one and the red-out tint).
#pragma once

#include <functional>

#include "framework/utils.h"

namespace zelmora {

struct Screen;

class ScreenFader {
public:
    virtual ~ScreenFader() = default;

    // Fades from the colour reached so far to `colour` over `seconds` (0 or less: at once,
    // calling onDone before returning). A new fade drops the pending action of the old one.
    // The action may delete or replace this fader, or start a new fade on it.
    virtual void fadeTo(Colour colour, float seconds, std::function<void()> onDone = {});
    // Shows `colour` over the fade for `seconds`.
    virtual void flash(Colour colour, float seconds);
    // Real frame time, also while the game is paused.
    virtual void update(float dt);
    // Last in the frame, over everything; uses the blend state it finds.
    virtual void draw(const Screen& window);

    // Whether draw puts anything on screen, and in which colour.
    [[nodiscard]] bool visible() const;
    [[nodiscard]] Colour shownColour() const;
    // Whether draw hides everything drawn before it.
    [[nodiscard]] bool opaque() const;

    Colour startColour{1, 1, 1, 0};
    Colour targetColour{1, 1, 1, 0};
    Colour currentColour{1, 1, 1, 0};
    float duration = 0.0f;  // seconds
    float elapsed = 0.0f;   // seconds
    // The current fade has ended and its action has been called.
    bool done = true;
    std::function<void()> onDone;
    Colour flashColour{1, 1, 1, 1};
    float flashTime = -1.0f;  // seconds of flash left

private:
    // Ends the fade and calls its action last: after that `this` may be gone.
    void finish();
};

}  // namespace zelmora
