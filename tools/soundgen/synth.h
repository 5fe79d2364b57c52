// Plays a score through FluidSynth with a General MIDI sound font, offline, into stereo samples.
#pragma once

#include <string>
#include <vector>

#include "score.h"

namespace zelmora::soundgen {

struct Stereo {
    std::vector<float> left, right;
    size_t frames() const { return left.size(); }
};

// Empty when the sound font cannot be loaded (the reason is printed).
Stereo renderScore(const Score& score, const std::string& soundFont, int rate);

// Brings the piece to the given RMS level with no sample above `ceiling`, and lets the end die
// away to silence over `fadeSeconds`, so that a piece played again from the top starts
// without a click.
void finishPiece(Stereo& music, int rate, float rms, float ceiling, float fadeSeconds);

}  // namespace zelmora::soundgen
