// Shared pieces of the one-shot effects: noise through a filter at a known level, tones that
// sweep, and sparse bursts.
#pragma once

#include <cstdint>
#include <functional>

#include "signal.h"

namespace zelmora::soundgen {

// White noise of the given length through `filter`, then brought to RMS 0.3 so that parts made
// with different filters mix at the gains they are given.
Signal filteredNoise(int length, uint32_t seed, const std::function<void(Signal&)>& filter);

// The same for a loop: one period of noise, filtered as a loop (see seamlessLoop).
Signal loopedNoise(int length, uint32_t seed, const std::function<void(Signal&)>& filter);

// The last steps of every one-shot: saturated by `drive` (0 for none), centred, faded out over
// `fadeOutSeconds` and brought to `peak`.
void finishShot(Signal& s, float drive, float fadeOutSeconds, float peak);

// A sine whose frequency follows `hzAt` (seconds to Hz), the phase accumulated sample by sample.
Signal sweptSine(int length, const std::function<float(float t)>& hzAt);

// Short noise bursts scattered in time: at each sample a burst starts with probability
// `ratePerSecond(t)` / rate; each burst is `burstSeconds` long, decays within it, and has a
// random level up to 1. Band-limit the result afterwards.
Signal scatteredBursts(int length, uint32_t seed, const std::function<float(float t)>& ratePerSecond,
                       float burstSeconds);

}  // namespace zelmora::soundgen
