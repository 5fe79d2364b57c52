// The head-up display's sprites, white on transparency (the game tints them): the clock ring
// laid round the player's aircraft, the target ring, the three gunsights and the soft disc that
// particles, shadows and the attitude shading share.
#pragma once

#include "image.h"

namespace zelmora::imagegen {

Image clockFace();      // "clockface.png", 512 square, centred on (255, 255), 12 o'clock at the top
Image targetCircles();  // "circles.png", 256 square, centred on (128, 128), mipmapped by the game
Image crossSight();     // "cross_sight.png", 64 square, centred on (31, 31)
Image diamondSight();   // "diamond_sight.png", 128 square, centred on (63, 63): six pips
Image circleSight();    // "circle_sight.png", 128 square, centred on (63, 63)
Image sharpCircle();    // "sharp_circle.png", 256 square disc

}  // namespace zelmora::imagegen
