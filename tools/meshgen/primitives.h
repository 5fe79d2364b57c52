// Small reusable shapes that every model is built from. Each returns one closed solid wound
// outward, so a part made of them serves both for drawing and as a collision mesh.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "geometry.h"

namespace zelmora::meshgen {

using Ring = std::vector<Vec>;

// How finely round shapes are divided: every primitive takes its number of sides, rings and
// chord stations through `detailed`. Below 1 it builds the coarse copy of a model that the game
// draws for an aircraft a few dozen pixels wide.
void setDetail(double scale);
[[nodiscard]] bool coarseDetail();
[[nodiscard]] int detailed(int count);

// Joins rings of equal size in order; a ring of one point is an apex, other end rings are
// closed with a fan round their centre. bandMaterials, when given, colours band i (between
// ring i and i + 1); the caps take the material of their neighbouring band.
Solid tube(const std::vector<Ring>& rings, const std::string& material,
           const std::vector<std::string>& bandMaterials = {});

Solid box(Vec centre, Vec size, const std::string& material);
// A round bar from a to b (struts, barrels, masts).
Solid rod(Vec a, Vec b, double radius, const std::string& material, int sides = 6);
// A frustum from a (radius ra) to b (radius rb); rb 0 gives a cone.
Solid cylinder(Vec a, Vec b, double ra, double rb, const std::string& material, int sides = 12);
Solid ellipsoid(Vec centre, Vec radii, const std::string& material, int rings = 8, int sides = 12);
// A wheel: a short cylinder whose axis is the side (z) axis.
Solid wheel(Vec centre, double radius, double width, const std::string& material);
Solid torus(Vec centre, double radius, double tube, const std::string& material,
            int sides = 24, int tubeSides = 8);

// Fuselages, nacelles and envelopes: cross-sections along the x axis (forward is -x).
struct Section {
    double x;
    double y = 0;          // centre height
    double halfWidth = 0;  // along z
    double halfHeight = 0; // along y
    double squareness = 2; // 2 is an ellipse; larger values square the section off
};
Solid loft(const std::vector<Section>& sections, const std::string& material, int sides = 16,
           double z = 0);

// A lifting surface from its planform. The leading edges are given; the chord runs along +x
// (aft). thickness is a fraction of the chord; u0..u1 is the slice of the chord built, so a
// control surface is the slice behind its hinge. up is the thickness direction (y for a wing,
// z for a fin).
struct Panel {
    Vec rootLeadingEdge;
    double rootChord;
    Vec tipLeadingEdge;
    double tipChord;
    double thickness = 0.12;
    Vec up = {0, 1, 0};
};
Solid wing(const Panel& panel, const std::string& material, double u0 = 0, double u1 = 1);
// The point at chord fraction u along the mid-thickness line, at the root or the tip.
Vec chordPoint(const Panel& panel, double u, bool tip);
Panel mirrored(const Panel& panel);

Solid mirroredSolid(Solid solid);
Solid moved(Solid solid, Vec offset);
// Rotation about an axis through the origin by an angle in degrees.
Solid rotated(Solid solid, Vec axis, double degrees);

}  // namespace zelmora::meshgen
