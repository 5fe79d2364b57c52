// Plays a score through FluidSynth with a General MIDI sound font, offline, and hands the
// finished stereo samples on as they are made, so that encoding runs while the synthesisers
// still play.
#pragma once

#include <functional>
#include <string>

#include "score.h"

namespace zelmora::soundgen {

// How the piece leaves the synthesisers: `gain` brings it to its level, no sample goes above
// `ceiling`, and the end dies away to silence over `fadeSeconds`, so that a piece played again
// from the top starts without a click.
struct Mastering {
    float gain = 1;
    float ceiling = 0.89f;
    float fadeSeconds = 0.25f;
};

// Receives consecutive stereo frames; false stops the playing.
using StereoSink = std::function<bool(const float* left, const float* right, int frames)>;

// False when the sound font cannot be loaded (the reason is printed) or the sink refuses.
bool playScore(const Score& score, const std::string& soundFont, int rate, const Mastering& mastering,
               const StereoSink& sink);

}  // namespace zelmora::soundgen
