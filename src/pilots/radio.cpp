#include "pilots/radio.h"

#include "framework/gui.h"
#include "framework/sound.h"

namespace zelmora {

namespace {

constexpr float dimAge = 3.0f;
constexpr float removeAge = 10.0f;
constexpr Colour dimmed{0, 0, 0, 0.4f};

}  // namespace

void radioSay(std::string text, bool squelch) {
    radioMessages.push_back(RadioMessage{std::move(text)});
    if (!squelch || squelchStarted) return;
    // The click comes from the radio, not from anywhere in the world.
    if (auto source = playSound("squelch", false).lock()) {
        source->atListener = true;
        source->setPosition(listenerPosition);
    }
    squelchStarted = true;
}

void resetSquelch(float) { squelchStarted = false; }

void updateRadio(float dt) {
    if (radioMessages.empty()) return;
    for (RadioMessage& message : radioMessages) {
        message.age += dt;
        if (message.age > dimAge) message.colour = dimmed;
    }
    if (radioMessages.front().age > removeAge) radioMessages.erase(radioMessages.begin());
}

std::shared_ptr<Radio> Radio::create(float width, float height, Font& font) {
    radioMessages.clear();
    auto radio = std::make_shared<Radio>(font);
    radio->width = width;
    radio->height = height;
    return radio;
}

std::vector<Radio::Line> Radio::layoutLines() const {
    std::vector<Line> lines;
    const float left = static_cast<float>(toPixels(x));
    const float top = screenPixelHeight - static_cast<float>(toPixels(y));
    const float wrapWidth = static_cast<float>(toPixels(width));
    int rows = 0;
    for (const RadioMessage& message : radioMessages) {
        Line line{message.colour, {}};
        rows += font->layoutWrapped(left, top - static_cast<float>(rows + 1) * font->lineHeight,
                                    wrapWidth, message.text, line.quads);
        lines.push_back(std::move(line));
    }
    return lines;
}

void Radio::drawSelf() {
    Overlay::drawSelf();
    for (const Line& line : layoutLines()) {
        setColour(line.colour);
        font->drawQuads(line.quads);
    }
}

}  // namespace zelmora
