#include "world.h"

#include <cstdint>
#include <string>
#include <vector>

#include "primitives.h"

namespace zelmora::meshgen {

namespace {

// A small generator of our own, so the shapes are the same on every build and every machine.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    double next() {
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) / 16777216.0;
    }
    double between(double a, double b) { return a + (b - a) * next(); }

private:
    uint32_t state_;
};

// A closed wobble round the rim: a few sine waves with seeded phases.
struct Wobble {
    double amplitude[5], phase[5];
    Wobble(Random& r, double strength) {
        for (int k = 0; k < 5; ++k) {
            amplitude[k] = strength * r.between(0.3, 1.0) / (k + 1);
            phase[k] = r.between(0, 2 * M_PI);
        }
    }
    double at(double angle) const {
        double v = 0;
        for (int k = 0; k < 5; ++k) v += amplitude[k] * std::sin((k + 2) * angle + phase[k]);
        return v;
    }
};

struct IslandShape {
    const char* name;
    double rx, rz;       // top half extents
    double depth;        // from the grass down to the tip of the cone
    uint32_t seed;
    double runwayLength; // 0: none
    int buildings;
    int trees;
};

// The buildings go into the far copy too: a roof is a few pixels there, and would blink out.
void addBuildings(Mesh& m, Random& r, const IslandShape& s) {
    for (int i = 0; i < s.buildings; ++i) {
        const double x = r.between(-0.5, 0.5) * s.rx, z = s.rz * r.between(0.25, 0.55);
        const double w = r.between(12, 30), d = r.between(10, 22), h = r.between(5, 12);
        for (const char* part : {"main", "far"}) {
            m.add(part, box({x, h / 2 - 0.2, z}, {w, h + 0.4, d}, i % 3 == 0 ? "roof" : "wall"));
            m.add(part, box({x, h + 0.6, z}, {w * 0.92, 1.6, d * 0.92}, "roof"));
        }
    }
}

// In the far copy a tree is a speck of a pixel or two: its crown as a three-sided cone, no trunk.
void addTrees(Mesh& m, Random& r, const IslandShape& s) {
    for (int i = 0; i < s.trees; ++i) {
        const double a = r.between(0, 2 * M_PI), k = r.between(0.2, 0.85);
        double x = std::cos(a) * s.rx * k, z = std::sin(a) * s.rz * k;
        // Keep the runway's sides clear for the wings of a take-off that wanders off the centreline.
        if (s.runwayLength > 0 && std::abs(z) < 150) z = std::copysign(150 + std::abs(z), z);
        const double h = r.between(8, 16);
        m.add("main", cylinder({x, -0.3, z}, {x, h * 0.3, z}, 0.6, 0.5, "bark", 6));
        m.add("main", cylinder({x, h * 0.25, z}, {x, h, z}, h * 0.3, 0, "leaves", 7));
        m.add("far", cylinder({x, h * 0.25, z}, {x, h, z}, h * 0.3, 0, "leaves", 3));
    }
}

// The rings of the far copy: every second corner of each ring, and of the flat top only the
// rings where the grass changes colour (the others lie in its plane, on the lines from the
// centre through the corners kept). `bands` and `farBands` name the material between a ring
// and the next.
void farRings(const std::vector<Ring>& rings, const std::vector<std::string>& bands, std::vector<Ring>& far,
              std::vector<std::string>& farBands) {
    auto flat = [&](size_t i) { return rings[i].front().y == 0; };
    for (size_t i = 0; i < rings.size(); ++i) {
        const bool inner = i > 0 && i + 1 < rings.size();
        if (inner && flat(i - 1) && flat(i) && flat(i + 1) && bands[i - 1] == bands[i]) continue;
        Ring every2nd;
        for (size_t k = 0; k < rings[i].size(); k += 2) every2nd.push_back(rings[i][k]);
        far.push_back(every2nd);
        if (i < bands.size()) farBands.push_back(bands[i]);
    }
}

// The island, with a coarse copy of itself in the part "far" that the game draws instead once
// the island is a few dozen pixels across: a third of the triangles, the same outline to a pixel.
Mesh island(const IslandShape& s) {
    Mesh m(s.name);
    m.material("grass", 0.3, 0.44, 0.17);
    m.material("grass_dry", 0.38, 0.45, 0.19);
    m.material("earth", 0.42, 0.3, 0.18);
    m.material("rock", 0.5, 0.42, 0.34);
    m.material("rock_dark", 0.36, 0.3, 0.26);
    m.material("rock_red", 0.55, 0.36, 0.24);
    m.material("runway", 0.3, 0.3, 0.29);
    m.material("runway_mark", 0.85, 0.85, 0.8);
    m.material("wall", 0.78, 0.74, 0.64);
    m.material("roof", 0.48, 0.2, 0.14);
    m.material("bark", 0.3, 0.2, 0.12);
    m.material("leaves", 0.2, 0.36, 0.16);
    Random r(s.seed);
    const Wobble rim(r, 0.12), lower(r, 0.3);
    const int sides = 48;
    auto ringAt = [&](double y, double scale, double jag, const Wobble& w, Vec shift) {
        Ring ring;
        for (int i = 0; i < sides; ++i) {
            const double a = 2 * M_PI * i / sides;
            const double k = scale * (1 + rim.at(a) + jag * (w.at(a) + r.between(-0.08, 0.08)));
            ring.push_back({shift.x + s.rx * k * std::cos(a), y, shift.z + s.rz * k * std::sin(a)});
        }
        return ring;
    };
    // From the centre of the flat top out to the rim, then down the tapering rock to its tip.
    std::vector<Ring> rings = {Ring{{0, 0, 0}}};
    std::vector<std::string> bands;
    for (double k : {0.2, 0.4, 0.6, 0.8}) {
        rings.push_back(ringAt(0, k, 0, lower, {}));
        bands.push_back(k < 0.5 ? "grass" : "grass_dry");
    }
    rings.push_back(ringAt(0, 1, 0, lower, {}));
    bands.push_back("grass");
    rings.push_back(ringAt(-3, 1.01, 0.05, lower, {}));
    bands.push_back("earth");
    const int layers = 7;
    for (int i = 1; i <= layers; ++i) {
        const double t = static_cast<double>(i) / (layers + 1);
        const double scale = std::pow(1 - t, 0.75) * (1 - 0.05 * (i % 2));
        const Vec shift = {s.rx * 0.08 * std::sin(i * 1.3 + s.seed), 0, s.rz * 0.08 * std::cos(i * 0.7)};
        rings.push_back(ringAt(-6 - (s.depth - 6) * t, scale, 0.4 + t, lower, shift));
        bands.push_back(i == 1 ? "earth" : (i % 3 == 0 ? "rock_red" : (i % 2 ? "rock" : "rock_dark")));
    }
    rings.push_back(Ring{{s.rx * 0.05, -s.depth, -s.rz * 0.04}});
    bands.push_back("rock_dark");
    Solid body = tube(rings, "rock", bands);
    body.creaseDegrees = 55;
    m.add("main", body);
    std::vector<Ring> coarseRings;
    std::vector<std::string> coarseBands;
    farRings(rings, bands, coarseRings, coarseBands);
    Solid coarse = tube(coarseRings, "rock", coarseBands);
    coarse.creaseDegrees = 55;
    m.add("far", coarse);
    if (s.runwayLength > 0) {
        // The far copy has the strip, not its marks (a metre wide, less than a pixel there).
        for (const char* part : {"main", "far"}) m.add(part, box({0, -0.45, 0}, {s.runwayLength, 1.0, 40}, "runway"));
        for (double x = -s.runwayLength / 2 + 40; x < s.runwayLength / 2 - 30; x += 60) {
            m.add("main", box({x, 0.06, 0}, {24, 0.02, 1.2}, "runway_mark"));
        }
    }
    addBuildings(m, r, s);
    addTrees(m, r, s);
    return m;
}

}  // namespace

std::vector<Mesh> islandMeshes() {
    // Names as the scripts give them to `island`; the large ones have room to take off.
    const IslandShape shapes[] = {
        {"island_large", 900, 520, 700, 11, 1400, 6, 30},
        {"island_medium", 430, 360, 460, 23, 700, 3, 18},
        {"island_long", 680, 190, 380, 37, 900, 2, 10},
        {"island_small", 180, 150, 260, 41, 0, 1, 12},
        {"island_rock", 70, 60, 320, 53, 0, 0, 5},
    };
    std::vector<Mesh> all;
    for (const auto& s : shapes) all.push_back(island(s));
    return all;
}

Mesh skySphere() {
    Mesh m("sphere");
    m.material("sky", 1, 1, 1);
    Solid s = ellipsoid({0, 0, 0}, {1, 1, 1}, "sky", 24, 32);
    s = rotated(s, {0, 0, 1}, 90);  // poles up and down, so the rings follow the horizon
    s.orientInward();
    s.creaseDegrees = 80;
    m.add("main", s);
    return m;
}

std::vector<Mesh> effectMeshes() {
    std::vector<Mesh> all;
    {
        // Muzzle flame: a bright core and a star of blades pointing forward from the muzzle.
        Mesh m("flame");
        m.material("flame_core", 1.0, 0.93, 0.6);
        m.material("flame", 1.0, 0.62, 0.18);
        m.add("main", cylinder({0.05, 0, 0}, {-1.1, 0, 0}, 0.16, 0, "flame_core", 8));
        for (int i = 0; i < 3; ++i) {
            Solid blade = box({-0.7, 0, 0}, {1.4, 0.5, 0.03}, "flame");
            blade = rotated(blade, {1, 0, 0}, 60.0 * i);
            m.add("main", blade);
        }
        all.push_back(m);
    }
    {
        // Exhaust glow: a unit plume whose tail past x 0.5 the renderer fades out.
        Mesh m("exhaust");
        m.material("glow", 1.0, 0.58, 0.28);
        std::vector<Ring> rings = {Ring{{-0.12, 0, 0}}};
        for (auto [x, r] : {std::pair{0.0, 0.46}, {0.22, 0.5}, {0.48, 0.4}, {0.75, 0.26}}) {
            Ring ring;
            for (int i = 0; i < 12; ++i) {
                const double a = 2 * M_PI * i / 12;
                ring.push_back({x, r * std::sin(a), r * std::cos(a)});
            }
            rings.push_back(ring);
        }
        rings.push_back(Ring{{1.0, 0, 0}});
        Solid s = tube(rings, "glow");
        s.creaseDegrees = 70;
        m.add("main", s);
        all.push_back(m);
    }
    {
        // Waypoint marker: a ring buoy on a mast, big enough to find from a few kilometres.
        Mesh m("hmas");
        m.material("marker", 1.0, 0.55, 0.1);
        m.material("marker_light", 1.0, 0.92, 0.5);
        m.material("mast", 0.3, 0.3, 0.32);
        m.add("main", torus({0, 0, 0}, 45, 3, "marker"));
        m.add("main", rotated(torus({0, 0, 0}, 45, 3, "marker"), {1, 0, 0}, 90));
        m.add("main", rod({0, -60, 0}, {0, 60, 0}, 1.5, "mast", 8));
        m.add("main", ellipsoid({0, 64, 0}, {5, 5, 5}, "marker_light"));
        all.push_back(m);
    }
    return all;
}

}  // namespace zelmora::meshgen
