// Sound as plain arrays of float samples in [-1, 1] at one rate, and the few building blocks the
// effects are made of: seeded noise, filters, envelopes and level setting. Everything is a pure
// function of its arguments, so the files come out the same on every build.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace zelmora::soundgen {

// Every effect is written at this rate (the mixer's and OpenAL's usual one, so nothing resamples
// twice).
constexpr int sampleRate = 44100;
constexpr float pi = 3.14159265358979f;

using Signal = std::vector<float>;

int samplesFor(float seconds);
float timeOf(int sample);

// A small counter-based generator; our own, since the standard distributions differ between
// library versions and the bytes must not.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed * 0x9e3779b9u + 0x7f4a7c15u) {}
    uint32_t bits();
    float unit();  // [0, 1)
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
    float bipolar() { return range(-1, 1); }

private:
    uint32_t state_;
};

Signal whiteNoise(int length, uint32_t seed);

// Second-order sections (the audio-cookbook forms), run in place over a signal.
class Biquad {
public:
    static Biquad lowPass(float hz, float q = 0.7071f);
    static Biquad highPass(float hz, float q = 0.7071f);
    static Biquad bandPass(float hz, float q);  // unity gain at the centre
    float step(float x);
    void run(Signal& s);

private:
    static Biquad normalised(float b0, float b1, float b2, float a0, float a1, float a2);
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// One-pole smoothing, also used to make slow random modulation from noise.
class OnePole {
public:
    explicit OnePole(float hz);
    float step(float x);
    void run(Signal& s);

private:
    float a_;
    float y_ = 0;
};

void lowPass(Signal& s, float hz, int order = 2);
void highPass(Signal& s, float hz, int order = 2);
void bandPass(Signal& s, float hz, float q);

// Envelope shapes in time (seconds).
float decay(float t, float tau);                      // exp(-t / tau), 1 at t = 0
float attackDecay(float t, float attack, float tau);  // linear rise, then exponential fall

void multiply(Signal& s, const std::function<float(float t)>& gainAt);
// Adds `part` times `gain` into `s` from sample `at` on, growing `s` when needed.
void mixInto(Signal& s, const Signal& part, float gain = 1, int at = 0);
void saturate(Signal& s, float drive);  // tanh, normalised so small signals keep their level
void fadeEdges(Signal& s, float inSeconds, float outSeconds);

float peakOf(const Signal& s);
float rmsOf(const Signal& s);
void scaleToPeak(Signal& s, float peak);
void scaleToRms(Signal& s, float rms);
void removeDc(Signal& s);

// A loop made from one period of input: `process` runs over three copies of `period` back to
// back, and the last third is kept. Filters and resonances have settled by then into what they
// would play forever, so the end runs into the start without a seam, with no crossfade. Every
// time-varying part of `process` must repeat with the period.
Signal seamlessLoop(const Signal& period, const std::function<Signal(const Signal&)>& process);
// A periodic signal of `length` samples: `cycles` whole sine periods.
Signal periodicSine(int length, int cycles, float phase = 0);
// Slow random wandering in about [-1, 1] that repeats every `length` samples.
Signal periodicWander(int length, float hz, uint32_t seed);

}  // namespace zelmora::soundgen
