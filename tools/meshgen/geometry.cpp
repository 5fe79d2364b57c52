/*
 * Gathers triangle solids into named parts and writes them as a Wavefront OBJ file with its MTL
 * materials. Mesh::write welds each solid at the printed precision, checks that it is closed and
 * wound the right way, and works out smoothed normals, so the checks see the same numbers as a
 * reader of the file. Vertex and normal numbers run on through the whole file, across solids and
 * parts. Problems are returned as text and do not stop the files from being written.
 */
#include "geometry.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace zelmora::meshgen {

// Returns the index that triangle and quad expect. Equal points are not merged here; weld does
// that on writing.
int Solid::add(Vec p) {
    points.push_back(p);
    return static_cast<int>(points.size()) - 1;
}

// triangles and materials run in parallel: entry i of one belongs to entry i of the other, and
// both must grow together.
void Solid::triangle(int a, int b, int c, const std::string& material) {
    triangles.push_back({a, b, c});
    materials.push_back(material);
}

// The corners must go round the edge in order, as the quad is split along a to c.
void Solid::quad(int a, int b, int c, int d, const std::string& material) {
    triangle(a, b, c, material);
    triangle(a, c, d, material);
}

// Sums the signed tetrahedra between the origin and each triangle. For a closed surface the result
// is positive when the faces are wound outwards, wherever the origin lies.
double Solid::volume() const {
    double v = 0;
    for (const auto& t : triangles) {
        v += dot(points[t[0]], cross(points[t[1]], points[t[2]]));
    }
    return v / 6;
}

// Swapping two corners turns a triangle over. All are turned together, so the winding must already
// agree from face to face.
void Solid::orientOutward() {
    if (volume() < 0) {
        for (auto& t : triangles) std::swap(t[1], t[2]);
    }
}

void Solid::orientInward() {
    if (volume() > 0) {
        for (auto& t : triangles) std::swap(t[1], t[2]);
    }
}

// Setting a name again replaces its values but keeps its first place in the file.
void Mesh::material(const std::string& name, double r, double g, double b, double shininess) {
    if (!materials_.count(name)) materialOrder_.push_back(name);
    materials_[name] = {r, g, b, shininess};
}

// A linear search keeps the parts in the order they were first added, which is their order in the
// file.
void Mesh::add(const std::string& part, Solid solid) {
    for (auto& [name, solids] : parts_) {
        if (name == part) {
            solids.push_back(std::move(solid));
            return;
        }
    }
    parts_.push_back({part, {}});
    parts_.back().second.push_back(std::move(solid));
}

// from must be another mesh, since add can grow the list of parts being walked here. Materials are
// not copied.
void Mesh::addParts(const std::string& into, const Mesh& from, const std::function<bool(const std::string&)>& take) {
    for (const auto& [part, solids] : from.parts_)
        if (take(part))
            for (const Solid& solid : solids) add(into, solid);
}

bool Mesh::hasPart(const std::string& part) const {
    for (const auto& p : parts_) {
        if (p.first == part) return true;
    }
    return false;
}

namespace {

// Four decimals are a tenth of a millimetre: finer than any detail, and the same text on every
// build, so the files are byte-identical from run to run.
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", v);
    std::string s = text;
    // -0.00003 prints as "-0.0000"; without this it would not weld with a point at plain zero.
    if (s == "-0.0000") s = "0.0000";
    return s;
}

Vec rounded(Vec p) {
    return {std::stod(number(p.x)), std::stod(number(p.y)), std::stod(number(p.z))};
}

// The solid as written: corners that print the same are one vertex. Primitives may repeat a
// point (the seam of a ring); welding keeps the surface closed in the file.
struct Welded {
    std::vector<Vec> points;
    std::vector<std::array<int, 3>> triangles;
    std::vector<std::string> materials;
};

Welded weld(const Solid& solid) {
    Welded w;
    std::map<std::string, int> index;
    std::vector<int> remap(solid.points.size());
    for (size_t i = 0; i < solid.points.size(); ++i) {
        const Vec p = rounded(solid.points[i]);
        const std::string key = number(p.x) + " " + number(p.y) + " " + number(p.z);
        // The new index is used only if the key is new; otherwise the point maps to the earlier
        // vertex.
        auto [it, inserted] = index.try_emplace(key, static_cast<int>(w.points.size()));
        if (inserted) w.points.push_back(p);
        remap[i] = it->second;
    }
    for (size_t t = 0; t < solid.triangles.size(); ++t) {
        const std::array<int, 3> tri = {remap[solid.triangles[t][0]], remap[solid.triangles[t][1]],
                                        remap[solid.triangles[t][2]]};
        // A triangle with two corners welded into one has no area left, so it is dropped along
        // with its material.
        if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2]) continue;
        w.triangles.push_back(tri);
        w.materials.push_back(solid.materials[t]);
    }
    return w;
}

// Left at full length, twice the triangle's area, so that larger faces weigh more when normals are
// summed.
Vec faceNormal(const Welded& w, const std::array<int, 3>& t) {
    return cross(w.points[t[1]] - w.points[t[0]], w.points[t[2]] - w.points[t[0]]);
}

// Counts each edge by direction. On a closed surface with consistent winding, a to b occurs once
// and b to a once. Only the first bad edge of a solid is reported.
void checkClosed(const Welded& w, const std::string& where, std::vector<std::string>& problems) {
    std::map<std::pair<int, int>, int> edges;
    for (const auto& t : w.triangles) {
        for (int k = 0; k < 3; ++k) ++edges[{t[k], t[(k + 1) % 3]}];
    }
    for (const auto& [edge, count] : edges) {
        auto back = edges.find({edge.second, edge.first});
        if (count != 1 || back == edges.end() || back->second != 1) {
            problems.push_back(where + ": open or doubled edge");
            return;
        }
    }
}

double weldedVolume(const Welded& w) {
    double v = 0;
    for (const auto& t : w.triangles) {
        v += dot(w.points[t[0]], cross(w.points[t[1]], w.points[t[2]]));
    }
    return v / 6;
}

}  // namespace

std::vector<std::string> Mesh::write(const std::string& directory, bool inward) const {
    std::vector<std::string> problems;
    std::ostringstream mtl, obj;
    mtl << "# " << name_ << " materials, made by the mesh generator\n";
    for (const auto& name : materialOrder_) {
        const Material& m = materials_.at(name);
        mtl << "newmtl " << name << "\n";
        mtl << "Ka 0.0000 0.0000 0.0000\n";
        mtl << "Kd " << number(m.r) << " " << number(m.g) << " " << number(m.b) << "\n";
        mtl << "Ns " << number(m.shininess) << "\n";
    }
    obj << "# " << name_ << ", made by the mesh generator\n";
    // OBJ counts from 1: if the first solid has 8 vertices, the second starts at 9.
    int vertexBase = 1;
    std::map<std::string, int> normalIndex;
    std::vector<std::string> normalLines;
    // Faces are collected apart because their normals are found along the way, yet must stand
    // before them in the file.
    std::ostringstream faces;
    std::ostringstream positions;
    for (const auto& [part, solids] : parts_) {
        faces << "o " << part << "\n";
        std::string current;
        for (size_t s = 0; s < solids.size(); ++s) {
            const Welded w = weld(solids[s]);
            const std::string where = name_ + " part " + part + " solid " + std::to_string(s);
            checkClosed(w, where, problems);
            const double v = weldedVolume(w);
            // A volume of zero fails in both directions, so a solid with no triangles left is
            // reported too.
            if (inward ? v >= 0 : v <= 0) problems.push_back(where + ": wound the wrong way");
            const double crease = std::cos(solids[s].creaseDegrees * M_PI / 180);
            std::vector<std::vector<int>> around(w.points.size());
            std::vector<Vec> normals;
            for (size_t t = 0; t < w.triangles.size(); ++t) {
                const Vec n = faceNormal(w, w.triangles[t]);
                // Catches three separate corners on one line, which welding leaves in place.
                if (length(n) < 1e-9) problems.push_back(where + ": degenerate triangle");
                normals.push_back(n);
                for (int c : w.triangles[t]) around[c].push_back(static_cast<int>(t));
            }
            for (const Vec& p : w.points) {
                positions << "v " << number(p.x) << " " << number(p.y) << " " << number(p.z) << "\n";
            }
            for (size_t t = 0; t < w.triangles.size(); ++t) {
                if (!materials_.count(w.materials[t])) {
                    problems.push_back(where + ": unknown material " + w.materials[t]);
                }
                if (w.materials[t] != current) {
                    current = w.materials[t];
                    faces << "usemtl " << current << "\n";
                }
                const Vec own = normalize(normals[t]);
                faces << "f";
                for (int c : w.triangles[t]) {
                    Vec sum{};
                    for (int other : around[c]) {
                        const Vec n = normals[other];
                        // Only neighbours within the crease angle are blended: at 60 degrees the
                        // cosine is 0.5, so the faces of a box, 90 degrees apart, keep sharp
                        // edges.
                        if (dot(normalize(n), own) >= crease) sum = sum + n;
                    }
                    const Vec n = normalize(sum);
                    const std::string key = number(n.x) + " " + number(n.y) + " " + number(n.z);
                    auto [it, inserted] =
                        normalIndex.try_emplace(key, static_cast<int>(normalLines.size()) + 1);
                    if (inserted) normalLines.push_back("vn " + key + "\n");
                    faces << " " << (vertexBase + c) << "//" << it->second;
                }
                faces << "\n";
            }
            vertexBase += static_cast<int>(w.points.size());
        }
    }
    obj << "mtllib " << name_ << ".mtl\n" << positions.str();
    for (const auto& line : normalLines) obj << line;
    obj << faces.str();
    // Binary mode keeps the line ends the same on every platform.
    std::ofstream(directory + "/" + name_ + ".obj", std::ios::binary) << obj.str();
    std::ofstream(directory + "/" + name_ + ".mtl", std::ios::binary) << mtl.str();
    return problems;
}

}  // namespace zelmora::meshgen
