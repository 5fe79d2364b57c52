#include "effects.h"

#include <algorithm>
#include <cmath>

#include "shapes.h"

namespace zelmora::soundgen {

Signal sineTone() {
    // 660 whole cycles in one second: the loop's end is its start.
    Signal s = periodicSine(sampleRate, 660);
    for (float& x : s) x *= 0.25f;
    return s;
}

Signal gunReport(int variant) {
    const uint32_t seed = 100 + variant;
    const int n = samplesFor(0.42f);
    Random random(seed);
    const float bodyCutoff = 1900 + 450 * variant;
    const float thumpHz = 50 + 9 * variant;
    const float bodyTau = 0.018f + 0.004f * variant;

    Signal s(static_cast<size_t>(n), 0.0f);
    Signal crack = filteredNoise(n, seed, [](Signal& x) { highPass(x, 1800); });
    multiply(crack, [](float t) { return decay(t, 0.0016f); });
    mixInto(s, crack, 3.0f);

    Signal body = filteredNoise(n, seed + 10, [&](Signal& x) { lowPass(x, bodyCutoff); });
    multiply(body, [&](float t) { return attackDecay(t, 0.0004f, bodyTau); });
    mixInto(s, body, 2.0f);

    Signal thump = sweptSine(n, [&](float t) { return thumpHz + 130 * decay(t, 0.018f); });
    multiply(thump, [](float t) { return attackDecay(t, 0.0008f, 0.045f); });
    mixInto(s, thump, 0.75f);

    Signal tail = filteredNoise(n, seed + 20, [](Signal& x) { bandPass(x, 650, 0.7f); });
    multiply(tail, [](float t) { return attackDecay(t, 0.008f, 0.085f); });
    mixInto(s, tail, 0.35f);

    // The breech: a short metallic clack while the next round comes up.
    const float clackAt = 0.03f + 0.006f * variant + 0.004f * random.unit();
    Signal clack = filteredNoise(n, seed + 30, [](Signal& x) { bandPass(x, 3300, 5); });
    multiply(clack, [&](float t) { return attackDecay(t - clackAt, 0.0005f, 0.004f); });
    mixInto(s, clack, 0.5f);

    finishShot(s, 1.8f, 0.03f, 0.9f);
    return s;
}

Signal nearExplosion(int variant) {
    const uint32_t seed = 200 + 17 * variant;
    Random random(seed);
    const float length = 2.4f + 0.15f * variant;
    const int n = samplesFor(length);
    const float boomHz = 34 + 4 * variant;
    const float rumbleTau = 0.65f + 0.08f * variant;

    Signal s(static_cast<size_t>(n), 0.0f);
    Signal blast = filteredNoise(n, seed, [&](Signal& x) { lowPass(x, 3200 + 300 * variant); });
    multiply(blast, [](float t) { return attackDecay(t, 0.004f, 0.06f); });
    mixInto(s, blast, 2.0f);

    Signal body = filteredNoise(n, seed + 1, [](Signal& x) { bandPass(x, 420, 0.6f); });
    multiply(body, [](float t) { return attackDecay(t, 0.006f, 0.22f); });
    mixInto(s, body, 1.3f);

    Signal boom = sweptSine(n, [&](float t) { return boomHz + 55 * decay(t, 0.07f); });
    multiply(boom, [](float t) { return attackDecay(t, 0.006f, 0.3f); });
    mixInto(s, boom, 0.7f);

    Signal rumble = filteredNoise(n, seed + 2, [](Signal& x) { lowPass(x, 170, 4); });
    const Signal swell = periodicWander(n, 3.0f, seed + 3);
    for (int i = 0; i < n; ++i) rumble[i] *= (0.7f + 0.3f * swell[i]) * attackDecay(timeOf(i), 0.03f, rumbleTau);
    mixInto(s, rumble, 1.6f);

    // Debris and crackle: dense at first, thinning out.
    Signal debris = scatteredBursts(n, seed + 4, [](float t) { return t < 0.015f ? 0 : 900 * decay(t, 0.3f); },
                                    0.0015f);
    bandPass(debris, 2600 + 200 * random.unit(), 1.2f);
    mixInto(s, debris, 1.4f);

    finishShot(s, 1.4f, 0.4f, 0.95f);
    return s;
}

Signal distantExplosion() {
    const uint32_t seed = 300;
    const int n = samplesFor(5.0f);
    Signal s(static_cast<size_t>(n), 0.0f);

    Signal rumble = filteredNoise(n, seed, [](Signal& x) { lowPass(x, 420, 4); });
    const Signal rolling = periodicWander(n, 2.2f, seed + 1);
    for (int i = 0; i < n; ++i) rumble[i] *= (0.65f + 0.35f * rolling[i]) * attackDecay(timeOf(i), 0.07f, 1.2f);
    mixInto(s, rumble, 2.0f);

    Signal boom = sweptSine(n, [](float t) { return 30 + 22 * decay(t, 0.25f); });
    multiply(boom, [](float t) { return attackDecay(t, 0.05f, 0.7f); });
    mixInto(s, boom, 0.6f);

    Signal thud = filteredNoise(n, seed + 2, [](Signal& x) { bandPass(x, 300, 1.0f); lowPass(x, 700); });
    multiply(thud, [](float t) { return attackDecay(t, 0.04f, 0.35f); });
    mixInto(s, thud, 1.2f);

    // The echo off a cloud bank, later and softer.
    Signal echo = rumble;
    lowPass(echo, 180);
    mixInto(s, echo, 0.7f, samplesFor(0.7f));
    s.resize(static_cast<size_t>(n));

    finishShot(s, 1.2f, 0.8f, 0.85f);
    return s;
}

Signal radioSquelch() {
    const uint32_t seed = 400;
    const float open = 0.17f;
    const int n = samplesFor(0.2f);
    Signal s(static_cast<size_t>(n), 0.0f);

    Signal hiss = filteredNoise(n, seed, [](Signal& x) {
        highPass(x, 350, 4);
        lowPass(x, 3200, 4);
    });
    // The carrier drops out unevenly before the receiver mutes.
    const Signal flutter = periodicWander(n, 45, seed + 1);
    for (int i = 0; i < n; ++i) {
        const float t = timeOf(i);
        const float gate = t < open ? 1.0f : decay(t - open, 0.004f);
        hiss[i] *= (0.75f + 0.25f * flutter[i]) * std::min(1.0f, t / 0.002f) * gate * (1 - 0.35f * t / open);
    }
    mixInto(s, hiss, 1.0f);

    for (float at : {0.0f, open}) {
        Signal click = filteredNoise(n, seed + 2, [](Signal& x) { bandPass(x, 1400, 2); });
        multiply(click, [at](float t) { return attackDecay(t - at, 0.0003f, 0.002f); });
        mixInto(s, click, at == 0 ? 2.0f : 1.3f);
    }

    saturate(s, 2.5f);
    removeDc(s);
    fadeEdges(s, 0.0005f, 0.01f);
    scaleToPeak(s, 0.45f);
    return s;
}

namespace {

// One line drawn with chalk, starting at `start` for `seconds`: friction hiss roughened by
// the grain, and the stick-slip chatter that makes chalk squeak.
void chalkLine(Signal& s, float start, float seconds, float chatterHz, uint32_t seed) {
    const int n = samplesFor(seconds + 0.02f);
    Random random(seed);
    Signal friction = filteredNoise(n, seed, [](Signal& x) {
        bandPass(x, 3000, 0.8f);
        highPass(x, 900);
    });
    const Signal grain = periodicWander(n, 70, seed + 1);
    const Signal pressure = periodicWander(n, 4, seed + 2);

    // Stick-slip: the chalk catches and lets go at a rate that drifts with the stroke.
    Signal chatter(static_cast<size_t>(n), 0.0f);
    float next = 0;
    const float glide = random.range(-0.3f, 0.3f);
    for (int i = 0; i < n; ++i) {
        const float t = timeOf(i);
        if (t >= next) {
            chatter[i] = random.range(0.5f, 1.0f);
            const float hz = chatterHz * (1 + glide * t / seconds) * random.range(0.85f, 1.15f);
            next = t + 1 / hz;
        }
    }
    Signal squeak = chatter;
    Biquad::bandPass(2300, 7).run(squeak);
    Signal ring = chatter;
    Biquad::bandPass(4700, 5).run(ring);
    scaleToRms(squeak, 0.3f);
    scaleToRms(ring, 0.3f);

    Signal line(static_cast<size_t>(n), 0.0f);
    for (int i = 0; i < n; ++i) {
        const float t = timeOf(i);
        const float envelope = std::min({1.0f, t / 0.012f, std::max(0.0f, (seconds - t) / 0.02f)});
        const float press = 0.7f + 0.3f * pressure[i];
        line[i] = envelope * press * (friction[i] * (0.55f + 0.45f * grain[i]) + 0.8f * squeak[i] + 0.45f * ring[i]);
    }
    mixInto(s, line, 1.0f, samplesFor(start));
}

// The chalk meeting the slate: a knock of the board and a tick of the chalk's tip.
void chalkTap(Signal& s, float at, float level, uint32_t seed) {
    const int n = samplesFor(0.08f);
    Signal knock = filteredNoise(n, seed, [](Signal& x) { bandPass(x, 850, 3.5f); });
    multiply(knock, [](float t) { return attackDecay(t, 0.0005f, 0.012f); });
    Signal tick = filteredNoise(n, seed + 1, [](Signal& x) { highPass(x, 3000); });
    multiply(tick, [](float t) { return decay(t, 0.0012f); });
    mixInto(knock, tick, 1.6f);
    mixInto(s, knock, 2.5f * level, samplesFor(at));
}

void finishChalk(Signal& s, float length, float peak) {
    s.resize(static_cast<size_t>(samplesFor(length)), 0.0f);
    finishShot(s, 0, 0.01f, peak);
}

}  // namespace

Signal longChalk(int variant) {
    const uint32_t seed = 500 + 31 * variant;
    Random random(seed);
    Signal s;
    // Three to five lines of a letter, with the chalk lifted between them.
    const int lines = 2 + variant % 3 + (variant > 2 ? 1 : 0);
    float t = 0.01f;
    for (int k = 0; k < lines; ++k) {
        chalkTap(s, t, 0.5f, seed + 10 * k);
        const float seconds = random.range(0.13f, 0.32f);
        chalkLine(s, t + 0.005f, seconds, random.range(700, 1400), seed + 10 * k + 5);
        t += seconds + random.range(0.03f, 0.08f);
    }
    finishChalk(s, std::max(t + 0.04f, 0.75f), 0.6f);
    return s;
}

Signal shortChalk(int variant) {
    const uint32_t seed = 600 + 13 * variant;
    Signal s;
    chalkTap(s, 0.003f, 1.0f, seed);
    const float flick = 0.04f + 0.035f * variant;
    chalkLine(s, 0.012f, flick, 900 + 250 * variant, seed + 5);
    finishChalk(s, 0.03f + flick + 0.04f, 0.6f);
    return s;
}

}  // namespace zelmora::soundgen
