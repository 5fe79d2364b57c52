// The briefing board's chalk pictures: aircraft seen from above with the nose up (the Sukhoi
// nose to the right, following its arrow), the airship from the side, and arrows. One picture
// pixel is one GUI unit on the board, so each is drawn at the size it is shown.
#pragma once

#include "image.h"

namespace zelmora::imagegen {

Image chalkVampire();           // 32 x 28
Image chalkMeteor();            // 40 x 40
Image chalkYak();               // 36 x 32
Image chalkSukhoi();            // 44 x 36
Image chalkBomber();            // 80 x 48, the four-engined airliner
Image chalkAirship();           // 128 x 34
Image chalkUpArrow();           // 24 x 100
Image chalkRightArrow();        // 64 x 22
Image chalkUpRightArrow();      // 64 x 56
Image chalkShortLeftArrow();    // 40 x 18

}  // namespace zelmora::imagegen
