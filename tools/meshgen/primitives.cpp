/*
 * Turns shape descriptions into closed triangle solids. Most shapes are first laid out as rings of
 * points, which tube() stitches together by index, caps at the ends and winds outward; the torus
 * closes on itself and does its own stitching. Callers then set a crease angle where the default
 * does not suit. The detail scale is shared state read while a shape is being built, so it has to
 * be set beforehand and does not alter solids that already exist.
 */
#include "primitives.h"

#include <algorithm>

namespace zelmora::meshgen {

namespace {
// Stays in force until the next setDetail call, so full models built after a coarse one need it
// put back to 1. At 0.5 a count of 12 becomes 6, and 4 becomes 3 through the lower limit.
double detailScale = 1;
}  // namespace

void setDetail(double scale) { detailScale = scale; }
bool coarseDetail() { return detailScale < 1; }
// Never below a triangle's worth of sides.
int detailed(int count) { return std::max(3, static_cast<int>(std::lround(count * detailScale))); }

namespace {

// The ring must not be empty, since its size is the divisor.
Vec centroid(const Ring& ring) {
    Vec c{};
    for (const Vec& p : ring) c = c + p;
    return c * (1.0 / static_cast<double>(ring.size()));
}

std::vector<int> addRing(Solid& s, const Ring& ring) {
    std::vector<int> ids;
    for (const Vec& p : ring) ids.push_back(s.add(p));
    return ids;
}

// Reverse swaps the edge direction so that a fan at the start of a tube agrees with the quads
// beside it. Winding has to be consistent across the solid, because orientOutward turns all
// triangles or none.
void fan(Solid& s, const std::vector<int>& ring, int centre, bool reverse, const std::string& m) {
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const int a = ring[i], b = ring[(i + 1) % n];
        if (reverse) s.triangle(centre, b, a, m);
        else s.triangle(centre, a, b, m);
    }
}

// Sides of a unit circle in the plane square to an axis.
void basis(Vec axis, Vec& u, Vec& v) {
    const Vec a = normalize(axis);
    // An axis close to y would make the cross product with y vanish, so x takes over as helper
    // there.
    const Vec helper = std::abs(a.y) < 0.9 ? Vec{0, 1, 0} : Vec{1, 0, 0};
    u = normalize(cross(a, helper));
    v = cross(a, u);
}

Ring circle(Vec centre, Vec axis, double radius, int sides) {
    Vec u, v;
    basis(axis, u, v);
    Ring ring;
    for (int i = 0; i < sides; ++i) {
        const double t = 2 * M_PI * i / sides;
        ring.push_back(centre + u * (radius * std::cos(t)) + v * (radius * std::sin(t)));
    }
    return ring;
}

// Symmetric aerofoil half thickness (fraction of chord) with a closed trailing edge.
double halfThickness(double u, double t) {
    // The terms cancel at u = 1 and vanish at u = 0, so both edges close. The thickest point is
    // near u = 0.3: with t 0.12 the half thickness there is about 0.06 of the chord.
    return 5 * t *
           (0.2969 * std::sqrt(u) - 0.1260 * u - 0.3516 * u * u + 0.2843 * u * u * u -
            0.1036 * u * u * u * u);
}

Vec rotate(Vec p, Vec axis, double degrees) {
    const Vec k = normalize(axis);
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    return p * c + cross(k, p) * s + k * (dot(k, p) * (1 - c));
}

}  // namespace

// Needs at least two rings. Corner k of one ring is joined to corner k of the next, so
// neighbouring rings must run the same way round from the same angle, and have equal sizes unless
// one is an apex.
Solid tube(const std::vector<Ring>& rings, const std::string& material,
           const std::vector<std::string>& bandMaterials) {
    Solid s;
    auto band = [&](size_t i) {
        return i < bandMaterials.size() ? bandMaterials[i] : material;
    };
    std::vector<std::vector<int>> ids;
    for (const Ring& r : rings) ids.push_back(addRing(s, r));
    for (size_t i = 0; i + 1 < ids.size(); ++i) {
        const auto& a = ids[i];
        const auto& b = ids[i + 1];
        if (a.size() == 1) {
            fan(s, b, a[0], true, band(i));
        } else if (b.size() == 1) {
            fan(s, a, b[0], false, band(i));
        } else {
            const size_t n = a.size();
            for (size_t k = 0; k < n; ++k) {
                s.quad(a[k], a[(k + 1) % n], b[(k + 1) % n], b[k], band(i));
            }
        }
    }
    if (ids.front().size() > 1) fan(s, ids.front(), s.add(centroid(rings.front())), true, band(0));
    if (ids.back().size() > 1) {
        // The last band lies between the last two rings: five rings make bands 0 to 3.
        fan(s, ids.back(), s.add(centroid(rings.back())), false, band(rings.size() - 2));
    }
    s.orientOutward();
    return s;
}

Solid box(Vec c, Vec size, const std::string& material) {
    const Vec h = size * 0.5;
    const Ring a = {{c.x - h.x, c.y - h.y, c.z - h.z}, {c.x - h.x, c.y + h.y, c.z - h.z},
                    {c.x - h.x, c.y + h.y, c.z + h.z}, {c.x - h.x, c.y - h.y, c.z + h.z}};
    Ring b = a;
    for (Vec& p : b) p.x += size.x;
    Solid s = tube({a, b}, material);
    s.creaseDegrees = 20;
    return s;
}

Solid cylinder(Vec a, Vec b, double ra, double rb, const std::string& material, int sides) {
    const Vec axis = b - a;
    sides = detailed(sides);
    std::vector<Ring> rings = {circle(a, axis, ra, sides)};
    // Only the b end can be a point, so a cone has to be given with its tip at b.
    rings.push_back(rb > 0 ? circle(b, axis, rb, sides) : Ring{b});
    return tube(rings, material);
}

Solid rod(Vec a, Vec b, double radius, const std::string& material, int sides) {
    return cylinder(a, b, radius, radius, material, sides);
}

Solid ellipsoid(Vec c, Vec r, const std::string& material, int rings, int sides) {
    rings = detailed(rings);
    sides = detailed(sides);
    std::vector<Ring> all = {Ring{{c.x - r.x, c.y, c.z}}};
    // The poles are left out of the loop because a full ring there would collapse onto one point.
    // Eight rings thus mean seven circles between two apexes, with i = 4 the widest.
    for (int i = 1; i < rings; ++i) {
        const double t = M_PI * i / rings;
        const double x = -std::cos(t), k = std::sin(t);
        Ring ring;
        for (int j = 0; j < sides; ++j) {
            const double a = 2 * M_PI * j / sides;
            ring.push_back({c.x + r.x * x, c.y + r.y * k * std::sin(a), c.z + r.z * k * std::cos(a)});
        }
        all.push_back(ring);
    }
    all.push_back(Ring{{c.x + r.x, c.y, c.z}});
    Solid s = tube(all, material);
    s.creaseDegrees = 60;
    return s;
}

Solid wheel(Vec centre, double radius, double width, const std::string& material) {
    return cylinder(centre - Vec{0, 0, width / 2}, centre + Vec{0, 0, width / 2}, radius, radius,
                    material, 14);
}

Solid torus(Vec c, double radius, double tubeRadius, const std::string& material, int sides,
            int tubeSides) {
    Solid s;
    std::vector<std::vector<int>> ids;
    for (int i = 0; i < sides; ++i) {
        const double a = 2 * M_PI * i / sides;
        const Vec out = {std::cos(a), 0, std::sin(a)};
        std::vector<int> ring;
        for (int j = 0; j < tubeSides; ++j) {
            const double b = 2 * M_PI * j / tubeSides;
            ring.push_back(s.add(c + out * (radius + tubeRadius * std::cos(b)) +
                                 Vec{0, tubeRadius * std::sin(b), 0}));
        }
        ids.push_back(ring);
    }
    for (int i = 0; i < sides; ++i) {
        const auto& a = ids[i];
        // The modulo joins the last ring to the first, so no caps are needed.
        const auto& b = ids[(i + 1) % sides];
        for (int j = 0; j < tubeSides; ++j) {
            s.quad(a[j], a[(j + 1) % tubeSides], b[(j + 1) % tubeSides], b[j], material);
        }
    }
    s.orientOutward();
    s.creaseDegrees = 60;
    return s;
}

Solid loft(const std::vector<Section>& sections, const std::string& material, int sides,
           double z) {
    sides = detailed(sides);
    std::vector<Ring> rings;
    for (const Section& sec : sections) {
        if (sec.halfWidth < 1e-3 && sec.halfHeight < 1e-3) {
            rings.push_back(Ring{{sec.x, sec.y, z}});
            continue;
        }
        Ring ring;
        // Squareness 2 gives exponent 1, a plain ellipse. Squareness 4 gives 0.5, which at 45
        // degrees moves the corner from 0.71 to 0.84 of the half size. It must be above zero.
        const double e = 2 / sec.squareness;
        for (int i = 0; i < sides; ++i) {
            // The half step puts an edge, not a corner, at the top and sides when the count is a
            // multiple of four; four sides give an upright rectangle.
            const double a = 2 * M_PI * (i + 0.5) / sides;
            const double c = std::cos(a), s = std::sin(a);
            // A negative base with a fractional exponent yields NaN, so the power is taken of the
            // magnitude and the sign put back.
            const double cz = std::copysign(std::pow(std::abs(c), e), c);
            const double sy = std::copysign(std::pow(std::abs(s), e), s);
            ring.push_back({sec.x, sec.y + sec.halfHeight * sy, z + sec.halfWidth * cz});
        }
        rings.push_back(ring);
    }
    Solid s = tube(rings, material);
    s.creaseDegrees = 50;
    return s;
}

Vec chordPoint(const Panel& p, double u, bool tip) {
    const Vec le = tip ? p.tipLeadingEdge : p.rootLeadingEdge;
    const double chord = tip ? p.tipChord : p.rootChord;
    return le + Vec{u * chord, 0, 0};
}

Solid wing(const Panel& p, const std::string& material, double u0, double u1) {
    static const std::vector<double> fine = {0, 0.03, 0.1, 0.2, 0.33, 0.5, 0.67, 0.83, 1};
    static const std::vector<double> coarse = {0, 0.12, 0.4, 1};
    std::vector<double> us = {u0};
    for (double u : coarseDetail() ? coarse : fine) {
        // The margin keeps a station that coincides with an end of the slice from being added
        // twice. On the fine list, a slice from 0.71 to 1 gets stations 0.71, 0.83 and 1.
        if (u > u0 + 1e-6 && u < u1 - 1e-6) us.push_back(u);
    }
    us.push_back(u1);
    const Vec up = normalize(p.up);
    // Runs along the upper surface front to back, then back along the lower one. At a cut such as
    // a hinge both points are kept, which leaves a flat face there. The skipping test ignores the
    // chord, so root and tip drop the same stations and their rings match in size, as tube()
    // needs.
    auto section = [&](bool tip) {
        const double chord = tip ? p.tipChord : p.rootChord;
        Ring ring;
        for (double u : us) {
            ring.push_back(chordPoint(p, u, tip) + up * (halfThickness(u, p.thickness) * chord));
        }
        for (auto it = us.rbegin(); it != us.rend(); ++it) {
            const double h = halfThickness(*it, p.thickness);
            if (h < 1e-9) continue;  // leading or trailing edge: one point serves both surfaces
            ring.push_back(chordPoint(p, *it, tip) - up * (h * chord));
        }
        return ring;
    };
    Solid s = tube({section(false), section(true)}, material);
    s.creaseDegrees = 35;
    return s;
}

Panel mirrored(const Panel& p) {
    Panel m = p;
    m.rootLeadingEdge = mirrorZ(p.rootLeadingEdge);
    m.tipLeadingEdge = mirrorZ(p.tipLeadingEdge);
    // Turning up over does not change the shape, because the aerofoil is symmetric.
    m.up = mirrorZ(p.up);
    return m;
}

Solid mirroredSolid(Solid solid) {
    for (Vec& p : solid.points) p = mirrorZ(p);
    // A reflection reverses the winding, so the faces must be turned outward again.
    solid.orientOutward();
    return solid;
}

Solid moved(Solid solid, Vec offset) {
    // A shift leaves the winding as it was, so no reorienting is needed.
    for (Vec& p : solid.points) p = p + offset;
    return solid;
}

// The axis passes through the origin, so rotate a part before moving it into place. The result is
// wound outward whatever came in; a solid meant to face inward has to be turned after this call,
// as the sky sphere is.
Solid rotated(Solid solid, Vec axis, double degrees) {
    for (Vec& p : solid.points) p = rotate(p, axis, degrees);
    solid.orientOutward();
    return solid;
}

}  // namespace zelmora::meshgen
