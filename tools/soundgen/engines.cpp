#include "engines.h"

#include <algorithm>
#include <cmath>

#include "shapes.h"

namespace zelmora::soundgen {

namespace {

constexpr float loopSeconds = 2.0f;

// Sets a loop's level by its RMS, keeping its peaks clear of full scale.
void level(Signal& s, float rms) {
    removeDc(s);
    scaleToRms(s, rms);
    if (peakOf(s) > 0.9f) scaleToPeak(s, 0.9f);
}

// A tone that fits the loop: the frequency is rounded to whole cycles per period.
Signal loopTone(int length, float hz, float phase = 0) {
    return periodicSine(length, static_cast<int>(std::lround(hz * length / sampleRate)), phase);
}

void addScaled(Signal& into, const Signal& part, float gain) {
    for (size_t i = 0; i < into.size(); ++i) into[i] += gain * part[i];
}

}  // namespace

Signal jetEngine() {
    const int n = samplesFor(loopSeconds);
    const Signal roar = loopedNoise(n, 700, [](Signal& x) {
        highPass(x, 110);
        lowPass(x, 2400);
        Signal core = x;
        bandPass(core, 750, 0.8f);
        addScaled(x, core, 1.5f);
    });
    const Signal hiss = loopedNoise(n, 701, [](Signal& x) {
        highPass(x, 5000);
        lowPass(x, 11000);
    });

    // The compressor: blade-passing tones of two spools that are not in tune with each other,
    // beating slowly.
    const Signal whine1 = loopTone(n, 2350);
    const Signal whine2 = loopTone(n, 4700, 0.7f);
    const Signal whine3 = loopTone(n, 3712, 1.9f);
    const Signal shaft = loopTone(n, 390, 0.3f);
    const Signal wobble = periodicSine(n, 3);

    Signal s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float w = 1 + 0.15f * wobble[i];
        s[i] = roar[i] + 0.22f * hiss[i] + w * (0.12f * whine1[i] + 0.05f * whine2[i] + 0.05f * whine3[i]) +
               0.06f * shaft[i];
    }
    saturate(s, 1.2f);
    level(s, 0.17f);
    return s;
}

Signal pistonEngine() {
    const int n = samplesFor(loopSeconds);
    // 48 firings a second in a six-stroke pattern: the cycle repeats 16 times in the loop, and
    // the uneven cylinders give the engine its lope.
    const int firings = 96;
    const float cylinderLevel[6] = {1.0f, 0.78f, 0.93f, 0.7f, 0.88f, 0.82f};
    Random random(800);
    Signal pulses(static_cast<size_t>(n), 0.0f);
    const int burst = samplesFor(0.004f);
    for (int k = 0; k < firings; ++k) {
        const int at = static_cast<int>(static_cast<int64_t>(k) * n / firings);
        const float level = cylinderLevel[k % 6];
        for (int j = 0; j < burst; ++j) {
            const float shape = std::sin(pi * j / burst);
            pulses[(at + j) % n] += level * (0.8f * shape + 0.5f * random.bipolar() * (1 - static_cast<float>(j) / burst));
        }
    }
    Signal beat = seamlessLoop(pulses, [](const Signal& x) {
        // The exhaust stacks and the cowling ring at a few low resonances.
        Signal out(x.size(), 0.0f);
        const struct { float hz, q, gain; } modes[] = {{92, 1.6f, 0.8f}, {235, 2.5f, 0.7f}, {610, 2.0f, 0.55f},
                                                      {1450, 1.5f, 0.35f}};
        for (const auto& m : modes) {
            Signal part = x;
            Biquad::bandPass(m.hz, m.q).run(part);
            addScaled(out, part, m.gain * m.q);
        }
        return out;
    });
    // Each firing is heard as a bark that dies before the next.
    const Signal bark = seamlessLoop(pulses, [](const Signal& x) {
        Signal out(x.size());
        float level = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            level = std::max(std::fabs(x[i]), level * 0.9965f);
            out[i] = level;
        }
        return out;
    });
    const float loudest = peakOf(bark);
    for (int i = 0; i < n; ++i) beat[i] *= 0.35f + 0.65f * bark[i] / loudest;
    scaleToRms(beat, 0.3f);

    // The propeller: three blades chopping the air, a broad wash pulsing at the blade rate.
    const Signal wash = loopedNoise(n, 801, [](Signal& x) {
        highPass(x, 80);
        lowPass(x, 900);
    });
    const Signal blades = periodicSine(n, 72);
    Signal s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) s[i] = beat[i] + 0.35f * wash[i] * (0.7f + 0.3f * blades[i]);
    saturate(s, 2.2f);
    level(s, 0.17f);
    return s;
}

Signal windOverWing() {
    const int n = samplesFor(3.0f);
    const Signal rush = loopedNoise(n, 900, [](Signal& x) {
        bandPass(x, 800, 0.5f);
        lowPass(x, 3500);
    });
    // The same air, caught in a gap: two narrow resonances.
    const Signal whistle = loopedNoise(n, 900, [](Signal& x) {
        Signal high = x;
        Biquad::bandPass(1320, 28).run(x);
        Biquad::bandPass(2090, 34).run(high);
        addScaled(x, high, 0.5f);
    });
    const Signal buffet = loopedNoise(n, 901, [](Signal& x) { lowPass(x, 140, 4); });
    const Signal gusts = periodicWander(n, 0.8f, 902);
    const Signal sing = periodicWander(n, 0.5f, 903);

    Signal s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        s[i] = rush[i] * (0.75f + 0.25f * gusts[i]) + 0.35f * whistle[i] * (0.55f + 0.45f * sing[i]) +
               0.3f * buffet[i];
    }
    level(s, 0.1f);
    return s;
}

}  // namespace zelmora::soundgen
