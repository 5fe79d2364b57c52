// The blackboard the briefings and debriefings are written on: the board picture, a main text
// box and a "Back" button, and a queue of elements (text, chalk labels, chalk pictures, pauses)
// written one at a time, each with a scratch of chalk as long as the wait that follows it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/button.h"
#include "framework/overlay.h"
#include "framework/utils.h"
#include "game/state.h"

namespace zelmora {

class ChalkState;
class RandomGenerator;
class TextOverlay;

inline constexpr Colour whiteChalk{1, 1, 1, 0.7f};

// The log's line once a board's last element is on the screen: the board writes in game time,
// which a slow machine stretches without bound, so whoever waits for the whole board (a
// play-through taking its picture) waits for this.
inline constexpr const char* boardWritten = "Chalk board written";
inline constexpr Colour redChalk{1, 0.4f, 0.4f, 0.8f};
inline constexpr Colour yellowChalk{1, 1, 0.2f, 0.5f};

// The board picture stretched over the whole window, darkened: the board fills the screen
// whatever the window's shape.
class BoardBackground : public Overlay {
public:
    BoardBackground();
    void drawSelf() override;
};

// One thing the board writes, and the seconds from writing it to writing the next.
class BriefingElement {
public:
    explicit BriefingElement(float seconds) : duration(seconds) {}
    virtual ~BriefingElement() = default;
    BriefingElement(const BriefingElement&) = delete;
    BriefingElement& operator=(const BriefingElement&) = delete;

    virtual void show(ChalkState& board);
    // For labels and pictures, straight after construction.
    BriefingElement& inRed();
    BriefingElement& inYellow();

    std::string text;
    // The label's or picture's overlay until it is shown; from then on the overlay tree alone
    // holds it, so that it goes with the screen's overlays and nothing else.
    std::shared_ptr<Overlay> overlay;
    float duration = 1.0f;
};

// Appended to the board's main text.
class MainTextElement : public BriefingElement {
public:
    MainTextElement(std::string text, float seconds);
    void show(ChalkState& board) override;
};

// A label in small chalk whose top-left corner is at board position (x, y): x from the central
// column's left edge, y from the top, in GUI units.
class TextElement : public BriefingElement {
public:
    TextElement(const std::string& label, float x, float y, float seconds);
    void show(ChalkState& board) override;
    float x, y;
};

// A chalk picture from "graphics/" whose top-left corner is at board position (x, y). A picture
// that cannot be read leaves a blank where it would be (the image loader says which).
class SpriteElement : public BriefingElement {
public:
    SpriteElement(const std::string& image, float x, float y, float seconds);
    void show(ChalkState& board) override;
    float x, y;
};

// Only its wait and its chalk sound.
class PauseElement : public BriefingElement {
public:
    explicit PauseElement(float seconds) : BriefingElement(seconds) {}
};

// The chalk sound for an element followed by that wait: none below 0.1 s, a long stroke above
// 0.6 s, a short one in between; the stroke is picked from the presentation's generator.
[[nodiscard]] std::string chalkSoundFor(float duration, RandomGenerator& random);
// Plays it, not looping, heard at the listener wherever the camera is.
void playChalkSound(float duration);

// The common base of the briefing and the debriefing; never a screen by itself.
class ChalkState : public State {
public:
    void setup() override;
    // Writes the next element once its wait is over: at most one a frame, the first 0.5 s after
    // the first update. The time is the state-update time, so the writing stops while paused.
    // The update after the last element (its frame drawn) logs `boardWritten`, once.
    void update(float t) override;
    void onEscape() override;
    // "Back": the title screen at once.
    virtual void goBack(const std::string& label);

    // Owned by the overlay tree; the screen keeps handles to the parts it changes.
    std::shared_ptr<BoardBackground> background;
    std::shared_ptr<TextOverlay> mainText;
    std::shared_ptr<Button> backButton;
    float timer = 0.5f;  // seconds until the next element
    std::vector<std::unique_ptr<BriefingElement>> elements;
    size_t nextElement = 0;
    // The main text box: left edge from the central column's left, top edge from the top, and
    // its size, in GUI units.
    float textX = 15, textY = 25, textWidth = 380, textHeight = 350;

protected:
    // A button in the board's style (black on the ledge), added at (x, y).
    std::shared_ptr<Button> addBoardButton(const std::string& text,
                                           ButtonAction action, float x,
                                           float y);
    // The stroke that goes with an element's wait.
    virtual void chalk(float duration);

private:
    bool written = false;
};

}  // namespace zelmora
