// Finding a screen's overlays the way a player sees them: by their text.
#pragma once

#include <string>

#include "framework/button.h"
#include "framework/overlay.h"

namespace zelmora::testing {

// The first button with that text in the tree below `overlay`, depth first; null when none.
inline Button* findButton(Overlay& overlay, const std::string& text) {
    if (auto* button = dynamic_cast<Button*>(&overlay); button && button->text == text) return button;
    for (const auto& child : overlay.children)
        if (Button* found = findButton(*child, text)) return found;
    return nullptr;
}

// A click as the button delivers it: its action with its own text. False when there is no such
// button.
inline bool clickButton(Overlay& root, const std::string& text) {
    Button* button = findButton(root, text);
    if (!button) return false;
    ButtonAction action = button->action;
    action(button->text);
    return true;
}

}  // namespace zelmora::testing
