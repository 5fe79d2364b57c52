#include "game/chalkStates.h"

#include <GL/glew.h>

#include "framework/gui.h"
#include "framework/log.h"
#include "framework/sound.h"
#include "framework/sprite.h"
#include "framework/textOverlay.h"
#include "framework/texture.h"
#include "game/menuStates.h"
#include "game/zelmora.h"
#include "presentation/viewGlobals.h"

namespace zelmora {

namespace {

constexpr Colour boardShade{0.7f, 0.7f, 0.7f, 1};
constexpr Colour black{0, 0, 0, 1};

const std::vector<std::string> longStrokes{"long_chalk1", "long_chalk2", "long_chalk3", "long_chalk4"};
const std::vector<std::string> shortStrokes{"short_chalk1", "short_chalk2"};

Gui& boardRoot(ChalkState& board) { return *board.game->view->gui; }

}  // namespace

// ---- The board picture

BoardBackground::BoardBackground() { background = Sprite::fromImage("board.png"); }

void BoardBackground::drawSelf() {
    if (!background) return;
    const Texture& picture = *background->texture;
    if (picture.imageWidth <= 0 || picture.imageHeight <= 0) return;
    setColour(boardShade);
    // In the GUI's pixels, which the GUI stretches over the whole window; the picture hangs
    // upwards from its origin, so from the bottom edge it reaches the top.
    glPushMatrix();
    glScalef(guiScreen.width / static_cast<float>(picture.imageWidth),
             guiScreen.height / static_cast<float>(picture.imageHeight), 1);
    background->draw(0, 0, 1);
    glPopMatrix();
}

// ---- The elements

void BriefingElement::show(ChalkState&) {}

BriefingElement& BriefingElement::inRed() {
    if (overlay) overlay->colour = redChalk;
    return *this;
}

BriefingElement& BriefingElement::inYellow() {
    if (overlay) overlay->colour = yellowChalk;
    return *this;
}

MainTextElement::MainTextElement(std::string content, float seconds) : BriefingElement(seconds) {
    text = std::move(content);
}

void MainTextElement::show(ChalkState& board) {
    if (board.mainText) board.mainText->appendText(text);
}

TextElement::TextElement(const std::string& label, float x_, float y_, float seconds)
    : BriefingElement(seconds), x(x_), y(y_) {
    overlay = TextOverlay::create(label, *smallChalkFont);
    overlay->colour = whiteChalk;
}

void TextElement::show(ChalkState& board) {
    if (overlay) boardRoot(board).add(std::move(overlay), guiLeft + x, y);
}

SpriteElement::SpriteElement(const std::string& image, float x_, float y_, float seconds)
    : BriefingElement(seconds), x(x_), y(y_) {
    const Sprite picture = Sprite::fromImage(image);
    if (picture.texture->standIn) {
        // Drawn, the stand-in would be a white dot; the board leaves a blank of no size.
        overlay = std::make_shared<Overlay>();
        overlay->width = overlay->height = 0;
    } else {
        overlay = overlayFromSprite(picture);
    }
    overlay->colour = whiteChalk;
}

void SpriteElement::show(ChalkState& board) {
    // A picture hangs upwards from its place: one its height lower puts its top-left corner at
    // (x, y).
    if (overlay) {
        const float height = overlay->height;
        boardRoot(board).add(std::move(overlay), guiLeft + x, y + height);
    }
}

std::string chalkSoundFor(float duration, RandomGenerator& random) {
    if (duration < 0.1f) return "";
    const std::vector<std::string>& strokes = duration > 0.6f ? longStrokes : shortStrokes;
    return strokes[random.randomInt(static_cast<uint32_t>(strokes.size()))];
}

void playChalkSound(float duration) {
    const std::string name = chalkSoundFor(duration, presentationRandom());
    if (name.empty()) return;
    if (auto source = playSound(name, false).lock()) source->atListener = true;
}

// ---- The board

void ChalkState::setup() {
    State::setup();
    Gui& root = boardRoot(*this);
    root.dispose();
    // The screen that led here may have shut the clicks off for its leaving fade.
    clicksEnabled = true;
    // First, so that everything else is drawn over it; where it stands does not matter.
    background = std::make_shared<BoardBackground>();
    root.add(background, 100, 100);
    mainText = TextOverlay::createSized(textWidth, textHeight, "", *chalkFont, "wrap");
    mainText->colour = whiteChalk;
    root.add(mainText, guiLeft + textX, textY);
    backButton = addBoardButton("Back", [this](const std::string& label) { goBack(label); },
                                guiFullLeft + 20, guiBottom - 41);
}

std::shared_ptr<Button> ChalkState::addBoardButton(const std::string& text, ButtonAction action,
                                                   float x, float y) {
    auto button = Button::create(text, *mediumFont, std::move(action), "");
    button->normalColour = black;
    boardRoot(*this).add(button, x, y);
    return button;
}

void ChalkState::update(float t) {
    State::update(t);
    if (handOverToFlight()) return;
    if (nextElement >= elements.size()) {
        if (!written) printLine(boardWritten);
        written = true;
        return;
    }
    timer -= t;
    if (timer > 0) return;
    BriefingElement& element = *elements[nextElement++];
    // The wait starts anew: what the frame overshot is dropped.
    timer = element.duration;
    element.show(*this);
    chalk(element.duration);
}

void ChalkState::chalk(float duration) { playChalkSound(duration); }

void ChalkState::onEscape() { goBack(""); }

void ChalkState::goBack(const std::string&) {
    if (leaving) return;
    leaving = true;
    next = std::make_unique<MainMenuState>();
}

}  // namespace zelmora
