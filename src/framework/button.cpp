#include "framework/button.h"

#include <algorithm>
#include <cassert>

#include "framework/gui.h"
#include "framework/input.h"

namespace zelmora {

Button::~Button() {
    if (clickPending) clicksEnabled = true;
}

std::shared_ptr<Button> Button::create(std::string text, Font& font, ButtonAction action,
                                       std::string argument) {
    auto button = std::make_shared<Button>();
    button->text = std::move(text);
    button->font = &font;
    button->action = std::move(action);
    button->argument = std::move(argument);
    button->fitToText();
    return button;
}

void Button::setText(std::string newText) {
    TextOverlay::setText(std::move(newText));
    fitToText();
}

void Button::cancelClicks() {
    if (clickPending) clicksEnabled = true;
    clickPending = false;
    pressed = false;
    clickTimer = 0;
    TextOverlay::cancelClicks();
}

void Button::update(float dt) {
    Overlay::update(dt);
    takeRelease();
    // A hidden button takes no press: an unseen menu must not be chosen blind.
    pressed = hovered && leftButton && clicksEnabled && shown();
    chooseColour();
    countDownClick(dt);
}

void Button::takeRelease() {
    // Clicks are tested here too, so that of two overlapping buttons released together only the
    // first takes the click, and a choice already under way is not joined by a second.
    if (pressed && hovered && !leftButton && clicksEnabled && shown()) {
        clickPending = true;
        clicksEnabled = false;
    }
}

void Button::chooseColour() {
    if (clickPending || (hovered && !pressed && clicksEnabled)) colour = hoverColour;
    else if (pressed) colour = pressedColour;
    else colour = normalColour;
}

void Button::countDownClick(float dt) {
    if (!clickPending) return;
    clickTimer += dt;
    if (clickTimer < clickDelay) return;
    clickTimer = 0;
    clickPending = false;
    clicksEnabled = true;
    // The action may replace or delete this very button: it runs from copies, and nothing of
    // the button is touched after it.
    const ButtonAction chosen = action;
    const std::string value = argument.empty() ? text : argument;
    if (chosen) chosen(value);
}

void ButtonMenu::update(float dt) {
    Overlay::update(dt);
    for (const auto& button : buttons) button->scale = button->hovered ? hoverScale : 1.0f;
}

void ButtonMenu::dispose() {
    Overlay::dispose();
    buttons.clear();
}

std::shared_ptr<Button> ButtonMenu::makeItem(std::string text, ButtonAction action,
                                             std::string argument) {
    assert(font && "a menu's font is set before its items are added");
    auto button = Button::create(std::move(text), *font, std::move(action), std::move(argument));
    button->normalColour = {1, 1, 1, 1};
    button->pressedColour = {0.8f, 0.8f, 0.8f, 1};
    buttons.push_back(button);
    return button;
}

void Menu::addItem(std::string text, ButtonAction action, std::string argument) {
    auto button = makeItem(std::move(text), std::move(action), std::move(argument));
    add(button, 0, height);
    width = std::max(width, button->width);
    height += button->height;
}

HorizontalMenu::HorizontalMenu(Font& font_, std::string separator_, int32_t separatorOffset_)
    : separator(std::move(separator_)), separatorOffset(separatorOffset_) {
    font = &font_;
    width = 0;
    height = 0;
}

void HorizontalMenu::addItem(std::string text, ButtonAction action, std::string argument) {
    if (!buttons.empty()) {
        auto gap = TextOverlay::create(separator, *font);
        gap->colour = {1, 1, 1, 1};
        add(gap, width, static_cast<float>(separatorOffset));
        width += gap->width;
    }
    auto button = makeItem(std::move(text), std::move(action), std::move(argument));
    add(button, width, 0);
    height = std::max(height, button->height);
    width += button->width;
}

}  // namespace zelmora
