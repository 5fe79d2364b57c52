// The bottom of the framework: the vector value type, scalar helpers, the program-wide random
// generator, the noisy walk used for wobble, whole-file reading and power-of-two sizes.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zelmora {

inline constexpr float nan32 = std::numeric_limits<float>::quiet_NaN();
inline constexpr float pi = 3.14159265358979323846f;

// Three 32-bit floats. A vector declared without values holds NaN, so that a field nobody set
// shows up at once instead of silently reading as the origin.
struct vector {
    float x = nan32;
    float y = nan32;
    float z = nan32;

    constexpr vector() = default;
    constexpr vector(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr vector operator+(vector b) const { return {x + b.x, y + b.y, z + b.z}; }
    constexpr vector operator-(vector b) const { return {x - b.x, y - b.y, z - b.z}; }
    constexpr vector operator-() const { return {-x, -y, -z}; }
    constexpr vector operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr vector operator/(float s) const { return {x / s, y / s, z / s}; }
    vector& operator+=(vector b) { return *this = *this + b; }
    vector& operator-=(vector b) { return *this = *this - b; }
    vector& operator*=(float s) { return *this = *this * s; }
    vector& operator/=(float s) { return *this = *this / s; }
    constexpr bool operator==(const vector&) const = default;

    constexpr float dot(vector b) const { return x * b.x + y * b.y + z * b.z; }
    // Removes the component along `axis`, which the caller passes already normalised.
    constexpr vector without(vector axis) const { return *this - axis * dot(axis); }
};

inline constexpr vector operator*(float s, vector v) { return v * s; }

// Red, green, blue and alpha, 0 to 1: overlays, buttons and the screen faders.
struct Colour {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Colour&) const = default;
};
// From `from` at t = 0 to `to` at t = 1, every channel in a straight line.
inline constexpr Colour mix(const Colour& from, const Colour& to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

inline constexpr float dot(vector a, vector b) { return a.dot(b); }
// Inline, as the flight model calls them several times for every wing in every step.
inline float length(vector a) {
    const float sum = a.x * a.x + a.y * a.y + a.z * a.z;
    return std::sqrt(sum);
}
inline vector normalize(vector a) {
    const float l = length(a);
    if (l == 0.0f) return {0.0f, 0.0f, 0.0f};
    return a * (1.0f / l);
}
inline constexpr vector cross(vector a, vector b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// 0 along -Z, +pi/2 along +X, pi along +Z; the vertical component is ignored.
float heading(vector v);
// The angle above the horizontal plane.
float elevation(vector v);
template <typename T>
inline vector fromArray(const T* a) {
    return {static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2])};
}
inline bool isFinite(vector v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline constexpr float sqr(float x) { return x * x; }
// A NaN x comes back unchanged.
inline constexpr float clamp(float x, float lo, float hi) {
    return x < lo ? lo : (x > hi ? hi : x);
}
// Called for every control surface and engine of every aircraft each frame: inline.
inline float moveTowards(float current, float target, float maxStep) {
    if (current < target) return current + (maxStep < target - current ? maxStep : target - current);
    if (current > target) return current - (maxStep < current - target ? maxStep : current - target);
    return current;
}
inline constexpr float toDegrees(float r) { return r * 360.0f / (2.0f * pi); }
inline constexpr float toRadians(float d) { return d / 360.0f * (2.0f * pi); }
inline constexpr float km(float x) { return x * 1000.0f; }
// True when `angle` lies on the arc running in the positive direction from `from` to `to`,
// ends included, whatever multiples of 2 pi the three carry.
bool angleInRange(float angle, float from, float to);
// Both stop at 2^30, the largest power of two an int32_t holds.
int32_t nextPowerOfTwo(int32_t n);
int32_t powerOfTwo(int32_t n);
inline constexpr int32_t max(int32_t a, int32_t b) { return a > b ? a : b; }

// Marsaglia's KISS generator.
class RandomGenerator {
public:
    void seed(uint32_t s);
    uint32_t bits();
    // A double in the open interval (0, 1).
    double random();
    // An unsigned int in [0, n); n must be at least 1.
    uint32_t randomInt(uint32_t n);
    // Each component in (-1, 1).
    vector randomVector();

private:
    uint32_t x = 1, y = 2, z = 4, w = 8, carry = 0;
};

// Two generators, so that a seeded flight is the same whether or not anything is drawn: the
// simulation's (the free functions below draw from it) and the presentation's own (camera
// shake, particles, speckles, lightning). Both are seeded from a clock at start-up; tests seed
// them themselves.
[[nodiscard]] RandomGenerator& presentationRandom();
void seedRandom(uint32_t s);
void seedPresentationRandom(uint32_t s);
void seedRandomFromClock();
uint32_t randomBits();
double random();
uint32_t randomInt(uint32_t n);
const std::string& randomElement(const std::vector<std::string>& list);
vector randomVector();

// A smooth wobble in [-1, 1] for the presentation: only the angle is randomised (from the
// presentation's generator), so successive values stay close.
class NoisyWalk {
public:
    float angle = 0.0f;
    float step(float amount);
};

// The whole file as text, relative to the working directory. A missing file prints
// "Error, file not found: <name>" on standard output only and returns empty text.
std::string readFile(const std::string& name, bool& found);
// The same, but at most the first maxBytes; `cut` tells whether the file held more.
std::string readFileStart(const std::string& name, size_t maxBytes, bool& found, bool& cut);
// The lines of a text split at line feeds, each without a carriage return that ends it. A text
// that ends with a line feed has no empty last line.
std::vector<std::string> splitTextLines(const std::string& text);

}  // namespace zelmora
