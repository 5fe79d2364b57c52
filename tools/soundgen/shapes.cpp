#include "shapes.h"

#include <algorithm>
#include <cmath>

namespace zelmora::soundgen {

Signal filteredNoise(int length, uint32_t seed, const std::function<void(Signal&)>& filter) {
    Signal s = whiteNoise(length, seed);
    filter(s);
    scaleToRms(s, 0.3f);
    return s;
}

Signal loopedNoise(int length, uint32_t seed, const std::function<void(Signal&)>& filter) {
    Signal s = seamlessLoop(whiteNoise(length, seed), [&](Signal x) {
        filter(x);
        return x;
    });
    scaleToRms(s, 0.3f);
    return s;
}

void finishShot(Signal& s, float drive, float fadeOutSeconds, float peak) {
    if (drive > 0) saturate(s, drive);
    removeDc(s);
    fadeEdges(s, 0, fadeOutSeconds);
    scaleToPeak(s, peak);
}

Signal sweptSine(int length, const std::function<float(float t)>& hzAt) {
    Signal s(static_cast<size_t>(length));
    double phase = 0;
    for (int i = 0; i < length; ++i) {
        s[i] = static_cast<float>(std::sin(phase));
        phase += 2 * 3.14159265358979 * hzAt(timeOf(i)) / sampleRate;
    }
    return s;
}

Signal scatteredBursts(int length, uint32_t seed, const std::function<float(float t)>& ratePerSecond,
                       float burstSeconds) {
    Signal s(static_cast<size_t>(length), 0.0f);
    Random random(seed);
    const int burst = std::max(1, samplesFor(burstSeconds));
    for (int i = 0; i < length; ++i) {
        if (random.unit() * sampleRate >= ratePerSecond(timeOf(i))) continue;
        const float level = random.unit();
        for (int k = 0; k < burst && i + k < length; ++k) {
            s[i + k] += level * random.bipolar() * std::exp(-4.0f * k / burst);
        }
    }
    return s;
}

}  // namespace zelmora::soundgen
