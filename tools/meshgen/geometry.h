// Solids, parts and materials of one generated mesh, and the writer of the ".obj"/".mtl" pair.
#pragma once

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zelmora::meshgen {

struct Vec {
    double x = 0, y = 0, z = 0;
};

inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec operator*(double s, Vec a) { return a * s; }
inline double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(Vec a) { return std::sqrt(dot(a, a)); }
inline Vec normalize(Vec a) {
    const double l = length(a);
    return l > 0 ? a * (1 / l) : Vec{};
}
inline Vec mirrorZ(Vec a) { return {a.x, a.y, -a.z}; }

// One closed surface: positions and triangles, each triangle with its material name. Normals
// are made when the mesh is written: corners whose faces meet at less than the crease angle
// share a smoothed normal, so cylinders look round while box edges stay sharp.
struct Solid {
    std::vector<Vec> points;
    std::vector<std::array<int, 3>> triangles;
    std::vector<std::string> materials;
    double creaseDegrees = 40;

    int add(Vec p);
    void triangle(int a, int b, int c, const std::string& material);
    void quad(int a, int b, int c, int d, const std::string& material);
    // Turns every triangle round when the enclosed volume is negative: collision and back-face
    // culling both need the faces wound outward, whatever order a primitive built them in.
    void orientOutward();
    // Only for the sky: it is seen from inside.
    void orientInward();
    [[nodiscard]] double volume() const;
};

struct Material {
    double r, g, b;
    double shininess;  // "Ns": the loader also makes it the corner alpha (Ns / 100)
};

class Mesh {
public:
    explicit Mesh(std::string name) : name_(std::move(name)) {}

    void material(const std::string& name, double r, double g, double b, double shininess = 100);
    // Adds a solid to a named part; parts are written in the order they were first used.
    void add(const std::string& part, Solid solid);
    [[nodiscard]] bool hasPart(const std::string& part) const;
    // Adds every solid of `from`'s parts for which `take` holds to the part `into`.
    void addParts(const std::string& into, const Mesh& from, const std::function<bool(const std::string&)>& take);
    [[nodiscard]] const std::string& name() const { return name_; }

    // Writes name.obj and name.mtl into the directory; returns the problems found (open or
    // inward solids, degenerate triangles, unknown materials), empty when the mesh is sound.
    std::vector<std::string> write(const std::string& directory, bool inward = false) const;

private:
    std::string name_;
    std::map<std::string, Material> materials_;
    std::vector<std::string> materialOrder_;
    std::vector<std::pair<std::string, std::vector<Solid>>> parts_;
};

}  // namespace zelmora::meshgen
