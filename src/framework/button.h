// Buttons, whose action fires a tenth of a second of frame time after the mouse button is
// released over them, and the vertical and horizontal menus that lay them out.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/textOverlay.h"

namespace zelmora {

// Receives the button's argument, or its text when the argument is empty.
using ButtonAction = std::function<void(const std::string&)>;

// idle → pressed (left button down over it while clicks are enabled) → click pending (released
// over it; clicks disabled everywhere) → after clickDelay the action fires and clicks are
// enabled again → idle. Moving off while pressed returns to idle without a click. A press that
// began elsewhere still counts: holding the button, moving onto it and releasing clicks it.
class Button : public TextOverlay {
public:
    static constexpr float clickDelay = 0.1f;  // seconds of frame time

    ~Button() override;
    // Sized to the text as TextOverlay.create; its colour comes with its first update.
    static std::shared_ptr<Button> create(std::string text, Font& font, ButtonAction action,
                                          std::string argument);

    void update(float dt) override;
    // Also fits the box to the new text.
    void setText(std::string newText) override;
    // A pending click is dropped and clicks are enabled again.
    void cancelClicks() override;

    bool pressed = false;
    bool clickPending = false;
    ButtonAction action;
    float clickTimer = 0;
    std::string argument;
    Colour hoverColour{1, 1, 1, 1};
    Colour pressedColour{0.9f, 0.9f, 0.9f, 1};
    Colour normalColour{0.1f, 0.1f, 0.1f, 1};

private:
    void takeRelease();
    void chooseColour();
    void countDownClick(float dt);
};

// What both menus share: the font their items are written in, the items in order, and the
// hovered item grown about its centre.
class ButtonMenu : public Overlay {
public:
    static constexpr float hoverScale = 1.13f;

    void update(float dt) override;
    void dispose() override;
    // Appends an item; menus are filled while they stand at (0, 0) and placed afterwards,
    // since items go to absolute GUI positions.
    virtual void addItem(std::string text, ButtonAction action, std::string argument = "") = 0;

    // Set by the owner before items are added; the font cache owns it.
    Font* font = nullptr;
    std::vector<std::shared_ptr<Button>> buttons;

protected:
    // A white item in the menu's font, kept in `buttons`.
    std::shared_ptr<Button> makeItem(std::string text, ButtonAction action, std::string argument);
};

// Items one under the other. It starts 1 × 1, so its first item lies one unit below its top.
class Menu : public ButtonMenu {
public:
    void addItem(std::string text, ButtonAction action, std::string argument = "") override;
};

// Items side by side with a separator text between them.
class HorizontalMenu : public ButtonMenu {
public:
    // What every horizontal menu of the game puts between its items, 5 units up.
    static inline const std::string standardSeparator = "  .  ";
    static constexpr int32_t standardSeparatorOffset = -5;

    HorizontalMenu(Font& font, std::string separator, int32_t separatorOffset);
    void addItem(std::string text, ButtonAction action, std::string argument = "") override;

    std::string separator;
    // The separator's vertical offset from the items' row, in GUI units.
    int32_t separatorOffset;
};

}  // namespace zelmora
