#include "signal.h"

#include <algorithm>
#include <cmath>

namespace zelmora::soundgen {

int samplesFor(float seconds) { return static_cast<int>(std::lround(seconds * sampleRate)); }

float timeOf(int sample) { return static_cast<float>(sample) / sampleRate; }

uint32_t Random::bits() {
    // splitmix-style finaliser over a Weyl sequence: cheap, well mixed, no state beyond 32 bits.
    state_ += 0x6d2b79f5u;
    uint32_t z = state_;
    z = (z ^ (z >> 15)) * (z | 1u);
    z ^= z + (z ^ (z >> 7)) * (z | 61u);
    return z ^ (z >> 14);
}

float Random::unit() { return static_cast<float>(bits() >> 8) / 16777216.0f; }

Signal whiteNoise(int length, uint32_t seed) {
    Random random(seed);
    Signal s(static_cast<size_t>(length));
    for (float& x : s) x = random.bipolar();
    return s;
}

namespace {

struct Coefficients {
    float cosw, alpha;
};

Coefficients prepare(float hz, float q) {
    const float w = 2 * pi * std::min(hz, 0.49f * sampleRate) / sampleRate;
    return {std::cos(w), std::sin(w) / (2 * q)};
}

}  // namespace

Biquad Biquad::normalised(float b0, float b1, float b2, float a0, float a1, float a2) {
    Biquad f;
    f.b0_ = b0 / a0;
    f.b1_ = b1 / a0;
    f.b2_ = b2 / a0;
    f.a1_ = a1 / a0;
    f.a2_ = a2 / a0;
    return f;
}

Biquad Biquad::lowPass(float hz, float q) {
    const auto [c, alpha] = prepare(hz, q);
    return normalised((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::highPass(float hz, float q) {
    const auto [c, alpha] = prepare(hz, q);
    return normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::bandPass(float hz, float q) {
    const auto [c, alpha] = prepare(hz, q);
    return normalised(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

float Biquad::step(float x) {
    const float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

void Biquad::run(Signal& s) {
    for (float& x : s) x = step(x);
}

OnePole::OnePole(float hz) : a_(1 - std::exp(-2 * pi * hz / sampleRate)) {}

float OnePole::step(float x) {
    y_ += a_ * (x - y_);
    return y_;
}

void OnePole::run(Signal& s) {
    for (float& x : s) x = step(x);
}

void lowPass(Signal& s, float hz, int order) {
    for (int i = 0; i < order; i += 2) Biquad::lowPass(hz).run(s);
}

void highPass(Signal& s, float hz, int order) {
    for (int i = 0; i < order; i += 2) Biquad::highPass(hz).run(s);
}

void bandPass(Signal& s, float hz, float q) { Biquad::bandPass(hz, q).run(s); }

float decay(float t, float tau) { return t < 0 ? 0 : std::exp(-t / tau); }

float attackDecay(float t, float attack, float tau) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}

void multiply(Signal& s, const std::function<float(float t)>& gainAt) {
    for (size_t i = 0; i < s.size(); ++i) s[i] *= gainAt(timeOf(static_cast<int>(i)));
}

void mixInto(Signal& s, const Signal& part, float gain, int at) {
    if (s.size() < part.size() + at) s.resize(part.size() + at, 0);
    for (size_t i = 0; i < part.size(); ++i) s[i + at] += gain * part[i];
}

void saturate(Signal& s, float drive) {
    for (float& x : s) x = std::tanh(drive * x) / drive;
}

void fadeEdges(Signal& s, float inSeconds, float outSeconds) {
    const int in = std::min(samplesFor(inSeconds), static_cast<int>(s.size()));
    const int out = std::min(samplesFor(outSeconds), static_cast<int>(s.size()));
    for (int i = 0; i < in; ++i) s[i] *= static_cast<float>(i) / in;
    for (int i = 0; i < out; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / out;
}

float peakOf(const Signal& s) {
    float peak = 0;
    for (float x : s) peak = std::max(peak, std::fabs(x));
    return peak;
}

float rmsOf(const Signal& s) {
    double sum = 0;
    for (float x : s) sum += double(x) * x;
    return s.empty() ? 0 : static_cast<float>(std::sqrt(sum / s.size()));
}

void scaleToPeak(Signal& s, float peak) {
    const float now = peakOf(s);
    if (now > 0) for (float& x : s) x *= peak / now;
}

void scaleToRms(Signal& s, float rms) {
    const float now = rmsOf(s);
    if (now > 0) for (float& x : s) x *= rms / now;
}

void removeDc(Signal& s) {
    double sum = 0;
    for (float x : s) sum += x;
    const float mean = s.empty() ? 0 : static_cast<float>(sum / s.size());
    for (float& x : s) x -= mean;
}

Signal seamlessLoop(const Signal& period, const std::function<Signal(const Signal&)>& process) {
    Signal tiled;
    tiled.reserve(period.size() * 3);
    for (int copy = 0; copy < 3; ++copy) tiled.insert(tiled.end(), period.begin(), period.end());
    const Signal out = process(tiled);
    return Signal(out.end() - static_cast<long>(period.size()), out.end());
}

Signal periodicSine(int length, int cycles, float phase) {
    Signal s(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        // The phase is reduced in whole numbers first, so that long loops stay exact.
        const int64_t turn = (static_cast<int64_t>(cycles) * i) % length;
        s[i] = static_cast<float>(std::sin(2 * 3.14159265358979 * turn / length + phase));
    }
    return s;
}

Signal periodicWander(int length, float hz, uint32_t seed) {
    // Sparse random steps smoothed twice: slow, rounded swells rather than a jittery line.
    Signal steps(static_cast<size_t>(length));
    Random random(seed);
    const int hold = std::max(1, samplesFor(0.5f / hz));
    float value = 0;
    for (int i = 0; i < length; ++i) {
        if (i % hold == 0) value = random.bipolar();
        steps[i] = value;
    }
    Signal s = seamlessLoop(steps, [hz](Signal x) {
        OnePole(hz).run(x);
        OnePole(hz).run(x);
        return x;
    });
    removeDc(s);
    scaleToPeak(s, 1);
    return s;
}

}  // namespace zelmora::soundgen
