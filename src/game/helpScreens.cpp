/*
 * Builds the two help pages as text overlays and hands them back without adding them to any tree.
 * The caller places them and switches their visibility. The mouse page is a single text box, while
 * the key page is an empty box holding two columns, so that either page can be handled as one
 * overlay.
 */
#include "game/helpScreens.h"

#include <string>

#include "framework/gui.h"
#include "framework/textOverlay.h"
#include "presentation/viewGlobals.h"

namespace zelmora {

namespace {

constexpr Colour white{1, 1, 1, 1};

// Every box is as tall as guiBottom whatever its text; only the width and the text differ.
std::shared_ptr<TextOverlay> helpBox(float width, std::string text) {
    auto box = TextOverlay::createSized(width, guiBottom, std::move(text), *textFont, "wrap");
    box->colour = white;
    return box;
}

}  // namespace

// The two leading line breaks push the first entry down within the box.
std::shared_ptr<Overlay> createMouseHelp() {
    return helpBox(centreColumnWidth - 20,
                   "\n"
                   "\n"
                   "Mouse forward/back - pitch down/up\n"
                   "Mouse left/right - bank left/right (limited)\n"
                   "\n"
                   "Mouse forward/back (left button pressed) - pitch down/up (limited)\n"
                   "Mouse left/right (left button pressed) - roll left/right\n"
                   "\n"
                   "Mouse wheel - set throttle\n"
                   "\n"
                   "Mouse movement (right button pressed) - move camera\n"
                   "Mouse wheel (right button pressed) - zoom camera");
}

std::shared_ptr<Overlay> createKeyHelp() {
    auto page = helpBox(centreColumnWidth - 20, "");
    const float columnWidth = centreColumnWidth / 2;
    // Fifteen hundredths of guiBottom: a guiBottom of 600 would start both columns at 90.
    const float columnTop = guiBottom * 0.15f;
    page->add(helpBox(columnWidth,
                      "CTRL - fire cannon\n"
                      "C - fire rockets\n"
                      "TAB - select/deselect target\n"
                      "Q/A - cycle through targets\n"
                      "SHIFT - lock view to target\n"
                      "W - show wingman commands\n"
                      "\n"
                      "Z/X - rudder left/right\n"
                      "G - raise/lower undercarriage\n"
                      "B - wheel brakes"),
              0, columnTop);
    // Starts at half of centreColumnWidth, exactly where the first column ends.
    page->add(helpBox(columnWidth,
                      "SPACE - on-board camera\n"
                      "ALT - gunsight camera\n"
                      "\n"
                      "ENTER - toggle autopilot\n"
                      "P/R/PAUSE - pause or resume\n"
                      "D - show/hide forces\n"
                      "O - hide/show overlays\n"
                      "[ / ] - lower/raise aircraft\n"
                      "` - open/close console\n"
                      "V - toggle post-processing"),
              centreColumnWidth * 0.5f, columnTop);
    return page;
}

}  // namespace zelmora
