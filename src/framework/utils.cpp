#include "framework/utils.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace zelmora {

float heading(vector v) { return std::atan2(v.x, -v.z); }

float elevation(vector v) { return std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)); }

bool angleInRange(float angle, float from, float to) {
    auto frac = [](double t) { return t - std::floor(t); };
    const double twoPi = 2.0 * 3.14159265358979323846;
    return frac((angle - from) / twoPi) <= frac((to - from) / twoPi);
}

int32_t nextPowerOfTwo(int32_t n) {
    int32_t p = 1;
    while (p < n && p < (1 << 30)) p *= 2;
    return p;
}

int32_t powerOfTwo(int32_t n) {
    // 2^31 does not fit a signed 32-bit int: stop at 2^30, as nextPowerOfTwo does.
    int32_t p = 1;
    for (int32_t i = 0; i < n && i < 30; ++i) p *= 2;
    return p;
}

void RandomGenerator::seed(uint32_t s) {
    x = s | 1u;
    y = s | 2u;
    z = s | 4u;
    w = s | 8u;
    carry = 0;
}

uint32_t RandomGenerator::bits() {
    x = 69069u * x + 1u;
    y ^= y << 13;
    y ^= y >> 17;
    y ^= y << 5;
    uint32_t k = (z >> 2) + (w >> 3) + (carry >> 2);
    uint32_t m = w + w + z + carry;
    z = w;
    w = m;
    carry = k >> 30;
    return x + y + w;
}

double RandomGenerator::random() {
    int32_t signedBits = static_cast<int32_t>(bits());
    return signedBits * (1.0 / 4294967296.0) + 0.5 + (1.0 / 8589934592.0);
}

uint32_t RandomGenerator::randomInt(uint32_t n) { return bits() % n; }

vector RandomGenerator::randomVector() {
    float vx = static_cast<float>(2.0 * random() - 1.0);
    float vy = static_cast<float>(2.0 * random() - 1.0);
    float vz = static_cast<float>(2.0 * random() - 1.0);
    return {vx, vy, vz};
}

namespace {
RandomGenerator simulationGenerator;
RandomGenerator presentationGenerator;
}  // namespace

RandomGenerator& presentationRandom() { return presentationGenerator; }

void seedRandom(uint32_t s) { simulationGenerator.seed(s); }

void seedPresentationRandom(uint32_t s) { presentationGenerator.seed(s); }

void seedRandomFromClock() {
    auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    seedRandom(static_cast<uint32_t>(ticks));
    // A different seed: the two sequences must not run in step.
    seedPresentationRandom(static_cast<uint32_t>(ticks) ^ 0x9e3779b9u);
}

uint32_t randomBits() { return simulationGenerator.bits(); }

double random() { return simulationGenerator.random(); }

uint32_t randomInt(uint32_t n) { return simulationGenerator.randomInt(n); }

const std::string& randomElement(const std::vector<std::string>& list) {
    return list[randomInt(static_cast<uint32_t>(list.size()))];
}

vector randomVector() { return simulationGenerator.randomVector(); }

float NoisyWalk::step(float amount) {
    angle += static_cast<float>(presentationGenerator.random() - 0.5) * amount;
    if (angle > 2.0f * pi) angle -= 2.0f * pi;
    if (angle < 0.0f) angle += 2.0f * pi;
    return std::sin(angle);
}

std::string readFile(const std::string& name, bool& found) {
    bool cut = false;
    return readFileStart(name, std::numeric_limits<size_t>::max(), found, cut);
}

std::string readFileStart(const std::string& name, size_t maxBytes, bool& found, bool& cut) {
    found = false;
    cut = false;
    std::error_code ec;
    std::ifstream in;
    if (std::filesystem::is_regular_file(name, ec)) in.open(name, std::ios::binary);
    if (!in.is_open()) {
        std::printf("Error, file not found: %s\n", name.c_str());
        std::fflush(stdout);
        return {};
    }
    found = true;
    if (maxBytes == std::numeric_limits<size_t>::max()) {
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string text(maxBytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(maxBytes));
    text.resize(static_cast<size_t>(in.gcount()));
    cut = text.size() == maxBytes && in.peek() != std::char_traits<char>::eof();
    return text;
}

std::vector<std::string> splitTextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

}  // namespace zelmora
