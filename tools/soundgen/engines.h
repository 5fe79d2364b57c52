// The looping sounds that the game raises in pitch and gain as an aircraft flies: engines and
// the wind over the airframe. Each is one period of a sound that repeats exactly, so the
// loop has no seam.
#pragma once

#include "signal.h"

namespace zelmora::soundgen {

// A jet: the roar of the exhaust and the whine of the compressor blades.
Signal jetEngine();
// A piston engine and propeller: the beat of the cylinders firing through the exhaust stacks;
// the beat quickens as the game raises the pitch.
Signal pistonEngine();
// Wind over a wing: a soft rushing hiss in gusts, with a faint whistle.
Signal windOverWing();

}  // namespace zelmora::soundgen
