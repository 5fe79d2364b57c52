// The radio chatter on screen: lines said by the wingman (and the flight's own messages) join
// one module-level list, dim after a few seconds and leave after ten; the `Radio` overlay draws
// them running downwards from its top edge.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/font.h"
#include "framework/overlay.h"

namespace zelmora {

struct RadioMessage {
    std::string text;
    Colour colour{0, 0, 0, 0.9f};
    float age = 0;  // seconds of simulated time
};

// Oldest first. It outlives any Radio overlay: a flight's set-up empties it.
inline std::vector<RadioMessage> radioMessages;
// A "squelch" was started since the last resetSquelch: several lines in one frame click once.
inline bool squelchStarted = false;

// Lines are never refused; a squelched line clicks unless one already did this frame.
void radioSay(std::string text, bool squelch);
// Once a frame in real time: the next squelched line may click again.
void resetSquelch(float dt);
// With the simulated time, so lines do not age while paused: lines older than 3 s dim to
// alpha 0.4, and the oldest leaves once it is past 10 s (one line per call).
void updateRadio(float dt);

class Radio : public Overlay {
public:
    explicit Radio(Font& font) : font(&font) {}

    // Empties the chatter and makes the panel of that size in GUI units.
    static std::shared_ptr<Radio> create(float width, float height, Font& font);

    // One line of the chatter as it is drawn: its colour and its glyphs.
    struct Line {
        Colour colour;
        std::vector<GlyphQuad> quads;
    };
    // Every line, oldest first, wrapped to the panel's width in window pixels; each starts
    // one font line below the rows the earlier ones took.
    [[nodiscard]] std::vector<Line> layoutLines() const;
    void drawSelf() override;

    Font* font;
};

}  // namespace zelmora
