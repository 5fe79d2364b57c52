// The one-shot effects: each a function of its variant number, so that the variants of one
// sound are the same thing struck differently.
#pragma once

#include "signal.h"

namespace zelmora::soundgen {

// The red-out tone: a pure sine that loops.
Signal sineTone();
// One round of an aircraft cannon: a supersonic crack, the muzzle blast and a low thump, a short
// tail of air, and the breech cycling.
Signal gunReport(int variant);
// A shell or bomb bursting close by: the blast, a falling boom, debris crackling, a long rumble.
Signal nearExplosion(int variant);
// A big explosion far off: the air has taken the highs, and the sound rolls back from clouds.
Signal distantExplosion();
// A radio opening and closing: a click, a burst of band-limited hiss, a click.
Signal radioSquelch();
// Chalk on a slate: a long stroke is several scratched lines; a short one a tap and a flick.
Signal longChalk(int variant);
Signal shortChalk(int variant);

}  // namespace zelmora::soundgen
