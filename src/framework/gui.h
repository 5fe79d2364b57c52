// GUI space and the root of a screen's overlay tree.
//
// GUI space is 400 units high with its origin at the screen's top-left corner, x to the right
// and y downwards; its width follows the screen's aspect, and a centre column 534 units wide
// (400 × 4/3, taken up to a whole unit) holds the layouts meant for 4:3. Everything is drawn in
// guiScreen pixels, y up, stretched over the whole window.
#pragma once

#include <cstdint>

#include "framework/overlay.h"
#include "framework/screen.h"

namespace zelmora {

inline constexpr float guiHeight = 400.0f;

// Set by initGui from the window; until then they are those of the game's default 640 × 400
// window, so that code run without a window measures in sensible numbers.
inline float screenPixelWidth = 640.0f;
inline float screenPixelHeight = 400.0f;
// The pixel area the GUI is laid out in: the window's height, and its height × aspect wide.
inline Screen guiScreen{640, 400, 1.6f, 1.0f};
inline float guiWidth = 640.0f;
inline float guiTop = 0.0f;
inline float guiBottom = guiHeight;
inline float guiFullLeft = 0.0f;
inline float guiFullRight = 640.0f;
inline float centreColumnWidth = 534.0f;
inline float guiLeft = 53.0f;
inline float guiCentreX = 320.0f;
inline float guiCentreY = guiHeight / 2;
// The middle of the margin left of the centre column.
inline float leftMarginCentre = 26.5f;
inline float pixelsPerUnit = 1.0f;
// 0 at 4:3, 1 at 16:10 and wider.
inline float guiWideness = 1.0f;
// Buttons take clicks only while set; a button clears it while its own click is pending, and
// screens clear it while a choice they made is under way.
inline bool clicksEnabled = true;

// Sets every value above from the window (in full screen its aspect is the desktop's).
void initGui(Screen window);
// To whole pixels, halves away from zero; a value that is not a number gives 0.
int32_t toPixels(float units);
float fromPixels(float pixels);

struct GuiPoint {
    float x, y;
};
// The mouse in guiScreen pixels, y down: the window's pixels scaled to the GUI's.
GuiPoint mouseInGuiPixels();

void setColour(const Colour& colour);
// The window library's own calls, in window pixels.
void warpMouse(int32_t x, int32_t y);
void showCursor();
// Also drops the next mouse motion: the jump of a cursor that was moved while visible.
void hideCursor();

// The root of a screen's overlay tree.
class Gui : public Overlay {
public:
    // Draws the tree with no depth test, culling or shader, guiScreen stretched over the window.
    void render(const Screen& window);
};

}  // namespace zelmora
