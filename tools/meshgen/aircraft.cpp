/*
 * Builds the meshes of the aircraft, the turret and the rocket from lofts, ellipsoids, boxes and
 * wing panels, in metres, with the nose towards negative x, y up and the left side at positive z.
 * Each builder names its materials, then adds solids to named parts: the fixed airframe goes into
 * "main", while wheels, propellers and control surfaces get names of their own. Solids are added
 * as they are and may run into one another, which hides the joints. All but the turret go through
 * withFarCopy, which runs the builder twice at different levels of the shared detail setting.
 */
#include "aircraft.h"

#include "parts.h"

namespace zelmora::meshgen {

namespace {

// A loft section centred on (x, y) with half width hw and half height hh, so a hull 1.4 wide needs
// hw 0.7. Where both are 0 the hull closes in a point instead of a flat cap.
Section S(double x, double y, double hw, double hh, double sq = 2) { return {x, y, hw, hh, sq}; }

// Cool faction: natural metal and sky greys with blue marks.
void coolPaint(Mesh& m) {
    // The warm set uses the same five names, so mainWing, fin and nacelle can ask for "paint" or
    // "mark_outer" without knowing the faction. A name that a triangle uses but nobody registers
    // is reported as unknown when the mesh is written.
    m.material("paint", 0.66, 0.69, 0.71);
    m.material("paint_dark", 0.48, 0.52, 0.56);
    m.material("mark_outer", 0.12, 0.22, 0.52);
    m.material("mark_inner", 0.92, 0.92, 0.9);
    m.material("stripe", 0.18, 0.3, 0.58);
}

// Warm faction: sand and olive with red marks.
void warmPaint(Mesh& m) {
    // These names must match those in coolPaint; only the colours may differ.
    m.material("paint", 0.72, 0.6, 0.4);
    m.material("paint_dark", 0.42, 0.42, 0.26);
    m.material("mark_outer", 0.68, 0.12, 0.08);
    m.material("mark_inner", 0.95, 0.82, 0.3);
    m.material("stripe", 0.7, 0.16, 0.1);
}

// The point on a panel's upper surface at span fraction t and chord fraction u.
Vec upperSurface(const Panel& p, double t, double u) {
    // A slice that starts and ends at t gives the panel's chord there, so its rootChord is the
    // local chord.
    const Panel s = spanSlice(p, t, t);
    // The half thickness of a NACA four-digit profile, with the last coefficient that closes the
    // trailing edge: the terms cancel at u = 1. At u = 0.4 and thickness 0.12 it comes to 0.058,
    // so on a chord of 1.86 the point lies 0.11 off the chord line.
    const double h = 5 * p.thickness *
                     (0.2969 * std::sqrt(u) - 0.126 * u - 0.3516 * u * u + 0.2843 * u * u * u -
                      0.1036 * u * u * u * u);
    return chordPoint(s, u, false) + normalize(p.up) * (h * s.rootChord);
}

// Both halves of a wing with ailerons between span fractions a0 and a1 and a mark on each.
void mainWing(Mesh& m, const Panel& left, double a0, double a1, double markT) {
    // The panel passed in must be the left one, at positive z; the right wing is its mirror image.
    // Span fractions count from the root, so 0.55 to 0.95 puts the ailerons on the outer half of
    // each wing.
    controlSurface(m, left, a0, a1, 0.74, "main", "aileron_left", "paint", "paint_dark");
    controlSurface(m, mirrored(left), a0, a1, 0.74, "main", "aileron_right", "paint", "paint_dark");
    // The radius is 0.3 of the local chord and the centre is at 0.4, so the mark covers 0.1 to 0.7
    // of the chord. On the meteor that chord is 2.9 - 1.4 * 0.74 = 1.86 and the radius 0.56.
    const double radius = 0.3 * (left.rootChord + (left.tipChord - left.rootChord) * markT);
    const Vec c = upperSurface(left, markT, 0.4);
    roundel(m, c, {0, 1, 0}, radius, "mark_outer", "mark_inner");
    roundel(m, mirrorZ(c), {0, 1, 0}, radius, "mark_outer", "mark_inner");
}

// Takes the left half and mirrors it, as mainWing does. The elevators run between fixed span
// fractions, so a builder only has to shape the panel.
void tailplane(Mesh& m, const Panel& left) {
    controlSurface(m, left, 0.04, 0.96, 0.66, "main", "elevator_left", "paint", "paint_dark");
    controlSurface(m, mirrored(left), 0.04, 0.96, 0.66, "main", "elevator_right", "paint",
                   "paint_dark");
}

// Adds one upright fin and no mirror image. Callers give the panel an up of {0, 0, 1}, which lays
// the profile's thickness across z. A model with several fins must name each rudder differently,
// because solids added under one name end up in the same part.
void fin(Mesh& m, const Panel& p, const std::string& rudder) {
    controlSurface(m, p, 0.08, 0.9, 0.68, "main", rudder, "paint", "paint_dark");
}

// Lofts a round engine pod from x0 to x1 about the line at (y, z), with a wide tail for a jet and
// a narrow one for a propeller engine. For the meteor, -3.0 to 2.2 with r 0.62, the widest section
// is at -3 + 0.35 * 5.2 = -1.18 and the tail radius is 0.38. The pod must be longer than about
// 0.86, or the third section would fall ahead of the second.
void nacelle(Mesh& m, double x0, double x1, double y, double z, double r, bool jet) {
    std::vector<Ring> rings;
    const std::vector<Section> secs = {S(x0, y, r * 0.75, r * 0.75), S(x0 + 0.3, y, r * 0.95, r * 0.95),
                                       S(x0 + (x1 - x0) * 0.35, y, r, r),
                                       S(x1 - (x1 - x0) * 0.2, y, r * 0.9, r * 0.9),
                                       S(x1, y, r * (jet ? 0.62 : 0.3), r * (jet ? 0.62 : 0.3))};
    // Both end sections have a radius, so each end gets a flat cap. A section holds only x and y,
    // so the sideways place is passed to loft as z.
    Solid s = loft(secs, "paint", 16, z);
    // Colour the intake face and the jet pipe: the caps are the last triangles of the tube.
    const size_t n = s.triangles.size(), sides = size_t(detailed(16));
    // Each cap has one triangle a side, the front cap first. With 16 sides, n - 32 to n - 17 are
    // the front and n - 16 to n - 1 the rear.
    for (size_t i = 0; i < sides; ++i) s.materials[n - 2 * sides + i] = jet ? "intake" : "paint_dark";
    if (jet) {
        for (size_t i = 0; i < sides; ++i) s.materials[n - sides + i] = "exhaust_pipe";
    }
    // The first band of the tube has two triangles a side and reaches from x0 to x0 + 0.3.
    for (size_t i = 0; i < 2 * sides; ++i) {
        if (!jet) s.materials[i] = "paint_dark";  // the cowling ring behind the propeller
    }
    m.add("main", s);
}

// A twin jet with its tailplane high on the fin. At y 2.15, 0.84 of the way up, the line from the
// fin's root to its tip is at x = 4.2 + 0.84 * 1.3 = 5.29, beside the tailplane's root at 5.25, so
// the two have to be moved together.
Mesh meteor() {
    Mesh m("meteor");
    standardMaterials(m);
    coolPaint(m);
    m.add("main", loft({S(-6.9, -0.05, 0, 0), S(-6.5, -0.05, 0.32, 0.34), S(-5.6, 0, 0.55, 0.6),
                        S(-4.2, 0.05, 0.66, 0.78), S(-2.0, 0.05, 0.7, 0.82), S(0.5, 0, 0.66, 0.75),
                        S(3.0, 0.05, 0.45, 0.5), S(5.5, 0.15, 0.25, 0.3), S(6.8, 0.2, 0, 0)},
                       "paint"));
    m.add("main", ellipsoid({-3.4, 0.72, 0}, {1.3, 0.5, 0.44}, "glass"));
    // The root at z 0.5 starts inside the fuselage, whose half width is close to 0.7 there, so no
    // gap shows at the joint.
    mainWing(m, {{-1.5, -0.15, 0.5}, 2.9, {-0.9, 0.05, 5.6}, 1.5, 0.12}, 0.55, 0.95, 0.74);
    nacelle(m, -3.0, 2.2, -0.15, 2.5, 0.62, true);
    nacelle(m, -3.0, 2.2, -0.15, -2.5, 0.62, true);
    fin(m, {{4.2, 0.3, 0}, 2.2, {5.5, 2.5, 0}, 1.1, 0.1, {0, 0, 1}}, "rudder");
    tailplane(m, {{5.25, 2.15, 0.05}, 1.3, {5.8, 2.2, 2.4}, 0.7, 0.09});
    // Straight between the sections at 0.5 and 3.0, the hull's half width at x 1.6 is 0.57; 0.58
    // keeps the mark just clear of the skin.
    roundel(m, {1.6, 0.05, 0.58}, {0, 0, 1}, 0.32, "mark_outer", "mark_inner");
    roundel(m, {1.6, 0.05, -0.58}, {0, 0, -1}, 0.32, "mark_outer", "mark_inner");
    wheelLeg(m, "wheel_nose", {-4.8, -1.55, 0}, 0.3, 0.16, {-4.8, -0.5, 0});
    // The main wheels share z 2.5 with the nacelles, and the legs end at y -0.55, inside the pods,
    // whose underside is near -0.74.
    wheelLeg(m, "wheel_left", {-0.2, -1.55, 2.5}, 0.42, 0.22, {-0.2, -0.55, 2.5});
    wheelLeg(m, "wheel_right", {-0.2, -1.55, -2.5}, 0.42, 0.22, {-0.2, -0.55, -2.5});
    return m;
}

// A short fuselage with two tail booms at z 1.9 and -1.9. The fins, the main wheels and the tips
// of the tailplane use the same distance, so it has to change in all of them at once.
Mesh vampire() {
    Mesh m("vampire");
    standardMaterials(m);
    coolPaint(m);
    m.add("main", loft({S(-4.6, 0, 0, 0), S(-4.3, 0, 0.3, 0.32), S(-3.6, 0.05, 0.55, 0.62),
                        S(-2.0, 0.1, 0.7, 0.8), S(0.5, 0.1, 0.72, 0.8), S(1.6, 0.05, 0.55, 0.6),
                        S(2.2, 0.05, 0.42, 0.45)},
                       "paint"));
    // Starts 0.05 inside the hull, so the pipe's front face does not lie in the plane of the
    // hull's end cap at 2.2.
    m.add("main", cylinder({2.15, 0.05, 0}, {2.35, 0.05, 0}, 0.36, 0.34, "exhaust_pipe"));
    m.add("main", ellipsoid({-2.6, 0.72, 0}, {1.1, 0.45, 0.42}, "glass"));
    mainWing(m, {{-1.2, 0, 0.5}, 2.9, {-0.3, 0.12, 5.8}, 1.3, 0.12}, 0.6, 0.95, 0.78);
    for (double z : {1.9, -1.9}) {
        m.add("main", loft({S(-1.6, 0, 0, 0), S(-1.2, 0, 0.2, 0.22), S(1.5, 0.02, 0.2, 0.22),
                            S(5.6, 0.08, 0.13, 0.15), S(6.3, 0.1, 0, 0)},
                           "paint", 10, z));
        // z * 0.45 puts the intakes 0.855 to either side, partly sunk into the hull at the wing
        // roots.
        m.add("main", ellipsoid({-1.1, 0.0, z * 0.45}, {0.35, 0.14, 0.3}, "intake"));
    }
    fin(m, {{4.8, 0.1, 1.9}, 1.6, {5.6, 1.6, 1.9}, 0.9, 0.1, {0, 0, 1}}, "rudder_left");
    fin(m, {{4.8, 0.1, -1.9}, 1.6, {5.6, 1.6, -1.9}, 0.9, 0.1, {0, 0, 1}}, "rudder_right");
    // This half starts on the centre line and keeps its chord of 1.0 out to 1.9, so with its
    // mirror image it bridges the gap from boom to boom.
    tailplane(m, {{5.3, 0.55, 0}, 1.0, {5.3, 0.55, 1.9}, 1.0, 0.09});
    wheelLeg(m, "wheel_nose", {-3.4, -1.35, 0}, 0.28, 0.15, {-3.4, -0.4, 0});
    wheelLeg(m, "wheel_left", {0.3, -1.35, 1.9}, 0.36, 0.18, {0.3, -0.1, 1.9});
    wheelLeg(m, "wheel_right", {0.3, -1.35, -1.9}, 0.36, 0.18, {0.3, -0.1, -1.9});
    return m;
}

Mesh yak() {
    Mesh m("yak");
    standardMaterials(m);
    warmPaint(m);
    m.add("main", loft({S(-3.8, 0, 0.46, 0.48), S(-2.5, 0.05, 0.55, 0.62), S(-1.2, 0.1, 0.55, 0.7),
                        S(0.5, 0.1, 0.45, 0.6), S(2.5, 0.1, 0.28, 0.38), S(4.2, 0.2, 0.08, 0.1),
                        S(4.3, 0.2, 0, 0)},
                       "paint"));
    // A radius of 0 at the far end makes this a cone, the spinner on the hull's flat front; its
    // base is 0.05 inside the hull.
    m.add("main", cylinder({-3.75, 0, 0}, {-4.4, 0, 0}, 0.3, 0, "paint_dark"));
    m.add("main", ellipsoid({-1.0, 0.72, 0}, {0.9, 0.42, 0.36}, "glass"));
    mainWing(m, {{-1.9, -0.45, 0.4}, 2.2, {-1.2, -0.1, 4.85}, 1.0, 0.14}, 0.55, 0.95, 0.72);
    fin(m, {{3.2, 0.2, 0}, 1.3, {3.9, 1.5, 0}, 0.6, 0.1, {0, 0, 1}}, "rudder");
    tailplane(m, {{3.4, 0.15, 0.05}, 1.0, {3.8, 0.2, 1.6}, 0.5, 0.1});
    roundel(m, {1.4, 0.1, 0.5}, {0, 0, 1}, 0.3, "mark_outer", "mark_inner");
    roundel(m, {1.4, 0.1, -0.5}, {0, 0, -1}, 0.3, "mark_outer", "mark_inner");
    // The endings _slow and _fast matter: withFarCopy goes by them to leave propellers out of the
    // coarse copy.
    propeller(m, "prop_slow", "prop_fast", 1.5, 3);
    wheelLeg(m, "wheel_left", {-1.5, -1.75, 1.5}, 0.33, 0.16, {-1.5, -0.45, 1.5});
    wheelLeg(m, "wheel_right", {-1.5, -1.75, -1.5}, 0.33, 0.16, {-1.5, -0.45, -1.5});
    wheelLeg(m, "wheel_tail", {3.8, -0.45, 0}, 0.14, 0.08, {3.8, 0.05, 0});
    return m;
}

Mesh sukhoi() {
    Mesh m("sukhoi");
    standardMaterials(m);
    warmPaint(m);
    Solid body = loft({S(-5.0, 0, 0.45, 0.45), S(-4.5, 0, 0.55, 0.58), S(-3.0, 0.05, 0.68, 0.75),
                       S(0, 0.05, 0.7, 0.75), S(2.5, 0.05, 0.5, 0.55), S(4.2, 0.1, 0.4, 0.42)},
                      "paint");
    // The hull has a flat cap at both ends, so its last triangles are coloured as in a jet
    // nacelle, nose first and tail second. The 16 must match the side count loft uses when none is
    // passed.
    const size_t n = body.triangles.size(), sides = size_t(detailed(16));
    for (size_t i = 0; i < sides; ++i) body.materials[n - 2 * sides + i] = "intake";
    for (size_t i = 0; i < sides; ++i) body.materials[n - sides + i] = "exhaust_pipe";
    m.add("main", body);
    m.add("main", ellipsoid({-3.1, 0.7, 0}, {1.0, 0.42, 0.38}, "glass"));
    // From root to tip the wing runs back 3.0 and drops 0.3, so it is swept and droops outwards.
    mainWing(m, {{-1.6, 0.05, 0.5}, 2.8, {1.4, -0.25, 4.9}, 1.3, 0.1}, 0.5, 0.92, 0.65);
    fin(m, {{2.2, 0.4, 0}, 2.4, {4.4, 2.7, 0}, 1.1, 0.1, {0, 0, 1}}, "rudder");
    tailplane(m, {{3.6, 1.6, 0.05}, 1.1, {4.5, 1.6, 1.9}, 0.55, 0.09});
    wheelLeg(m, "wheel_nose", {-3.6, -1.4, 0}, 0.28, 0.15, {-3.6, -0.5, 0});
    wheelLeg(m, "wheel_left", {0.4, -1.4, 1.7}, 0.36, 0.18, {0.4, -0.1, 1.7});
    wheelLeg(m, "wheel_right", {0.4, -1.4, -1.7}, 0.36, 0.18, {0.4, -0.1, -1.7});
    return m;
}

// The number in the name, prop1 to prop4, keeps the propellers in separate parts instead of
// gathering them all in one.
void fourPropellers(Mesh& m, int blades, double radius) {
    for (int i = 1; i <= 4; ++i) {
        propeller(m, "prop" + std::to_string(i) + "_slow", "prop" + std::to_string(i) + "_fast",
                  radius, blades);
    }
}

Mesh york() {
    Mesh m("york");
    standardMaterials(m);
    coolPaint(m);
    m.add("main", loft({S(-12.2, -0.2, 0, 0), S(-11.8, -0.2, 0.8, 0.9, 2.5),
                        S(-10.5, 0, 1.35, 1.5, 2.8), S(-6, 0.1, 1.45, 1.65, 3),
                        S(3, 0.1, 1.45, 1.65, 3), S(8, 0.4, 0.9, 1.0, 2.5), S(11.5, 0.9, 0.25, 0.3),
                        S(12.2, 1.0, 0, 0)},
                       "paint", 20));
    m.add("main", ellipsoid({-10.3, 1.25, 0}, {1.6, 0.45, 1.0}, "glass"));
    // One box right through the cabin makes the windows of both sides. It is 2.92 wide and the
    // hull at most 2 * 1.45 = 2.9, so at least 0.01 stands out on each side.
    m.add("main", box({-2.5, 0.7, 0}, {12, 0.35, 2.92}, "glass"));
    mainWing(m, {{-4.5, 1.5, 1.2}, 4.2, {-3.3, 1.8, 15.5}, 1.7, 0.15}, 0.62, 0.95, 0.55);
    for (double z : {4.5, 9.0, -4.5, -9.0}) nacelle(m, -7.6, -1.5, 1.2, z, 0.65, false);
    fourPropellers(m, 3, 1.9);
    tailplane(m, {{9.0, 1.0, 0.3}, 2.6, {10.0, 1.05, 5.5}, 1.6, 0.1});
    fin(m, {{8.3, 1.2, 0}, 2.8, {9.8, 3.6, 0}, 1.4, 0.1, {0, 0, 1}}, "rudder");
    // The outer fins stand at the tips of the tailplane, so their z of 5.5 has to follow the
    // tip's.
    fin(m, {{9.6, -0.2, 5.5}, 2.2, {10.0, 2.8, 5.5}, 1.6, 0.1, {0, 0, 1}}, "rudder_left");
    fin(m, {{9.6, -0.2, -5.5}, 2.2, {10.0, 2.8, -5.5}, 1.6, 0.1, {0, 0, 1}}, "rudder_right");
    roundel(m, {2.0, 0.3, 1.47}, {0, 0, 1}, 0.7, "mark_outer", "mark_inner");
    roundel(m, {2.0, 0.3, -1.47}, {0, 0, -1}, 0.7, "mark_outer", "mark_inner");
    // The main legs reach up into the inner nacelles at z 4.5; the third wheel sits under the
    // tail.
    wheelLeg(m, "wheel_left", {-4.5, -2.5, 4.5}, 0.75, 0.35, {-4.5, 0.7, 4.5});
    wheelLeg(m, "wheel_right", {-4.5, -2.5, -4.5}, 0.75, 0.35, {-4.5, 0.7, -4.5});
    wheelLeg(m, "wheel_tail", {10.0, -0.45, 0}, 0.3, 0.15, {10.0, 0.35, 0});
    return m;
}

Mesh tupolev() {
    Mesh m("tupolev");
    standardMaterials(m);
    warmPaint(m);
    m.add("main", loft({S(-14.6, 0.1, 1.0, 1.0), S(-12, 0.1, 1.45, 1.45), S(5, 0.1, 1.45, 1.45),
                        S(11, 0.5, 0.9, 0.95), S(14.8, 0.9, 0.25, 0.3), S(15.3, 1.0, 0, 0)},
                       "paint", 20));
    // The hull's flat front has radius 1.0 at x -14.6, the same as the middle of this ellipsoid.
    // Its front half therefore forms a glass nose out to -16.0, and the rear half stays hidden in
    // the hull.
    m.add("main", ellipsoid({-14.6, 0.1, 0}, {1.4, 1.0, 1.0}, "glass"));
    m.add("main", ellipsoid({-11.6, 1.3, 0}, {1.5, 0.5, 0.9}, "glass"));
    m.add("main", ellipsoid({14.9, 0.9, 0}, {0.7, 0.4, 0.4}, "glass"));
    mainWing(m, {{-4.0, 0, 1.3}, 5.5, {-1.0, 0.6, 21.5}, 1.8, 0.15}, 0.62, 0.95, 0.6);
    for (double z : {6.5, 12.0, -6.5, -12.0}) nacelle(m, -7.5, 0.0, -0.1, z, 0.8, false);
    fourPropellers(m, 4, 2.1);
    fin(m, {{10.0, 1.0, 0}, 5.0, {13.5, 6.8, 0}, 2.0, 0.12, {0, 0, 1}}, "rudder");
    tailplane(m, {{11.5, 0.8, 0.4}, 3.2, {13.2, 0.9, 6.5}, 1.6, 0.1});
    roundel(m, {6.0, 0.1, 1.47}, {0, 0, 1}, 0.8, "mark_outer", "mark_inner");
    roundel(m, {6.0, 0.1, -1.47}, {0, 0, -1}, 0.8, "mark_outer", "mark_inner");
    wheelLeg(m, "wheel_nose", {-10.5, -2.8, 0}, 0.6, 0.3, {-10.5, -0.9, 0});
    wheelLeg(m, "wheel_left", {-2.2, -2.8, 6.5}, 0.8, 0.4, {-2.2, -0.6, 6.5});
    wheelLeg(m, "wheel_right", {-2.2, -2.8, -6.5}, 0.8, 0.4, {-2.2, -0.6, -6.5});
    return m;
}

Mesh airliner() {
    Mesh m("airliner");
    standardMaterials(m);
    // This one wears neither faction's paint, so it sets the shared names itself; mainWing, fin
    // and nacelle need them.
    m.material("paint", 0.86, 0.86, 0.84);
    m.material("paint_dark", 0.6, 0.62, 0.64);
    m.material("stripe", 0.12, 0.26, 0.5);
    m.material("mark_outer", 0.12, 0.26, 0.5);
    m.material("mark_inner", 0.92, 0.78, 0.3);
    m.add("main", loft({S(-11, 0, 0, 0), S(-10.6, 0.05, 0.9, 0.9), S(-9, 0.2, 1.35, 1.45),
                        S(5, 0.2, 1.35, 1.45), S(9, 0.6, 0.7, 0.8), S(11, 1.0, 0.2, 0.25),
                        S(11.4, 1.1, 0, 0)},
                       "paint", 20));
    m.add("main", ellipsoid({-9.3, 0.95, 0}, {1.2, 0.45, 1.0}, "glass"));
    m.add("main", box({-1.5, 0.55, 0}, {11, 0.35, 2.76}, "glass"));
    // The hull is 2.7 wide, so the stripe stands out by 0.02 a side and the windows by 0.03. Their
    // heights stay apart: the stripe ends at 0.16 and the glass begins at 0.375.
    m.add("main", box({-1.5, 0.05, 0}, {15, 0.22, 2.74}, "stripe"));
    mainWing(m, {{-2.4, -0.95, 1.1}, 3.6, {-1.2, -0.35, 14}, 1.3, 0.14}, 0.6, 0.95, 0.7);
    for (double z : {4.6, -4.6}) nacelle(m, -5.5, 1.0, -0.6, z, 0.75, false);
    propeller(m, "prop1_slow", "prop1_fast", 2.0, 3);
    propeller(m, "prop2_slow", "prop2_fast", 2.0, 3);
    fin(m, {{7.5, 1.0, 0}, 3.2, {10.2, 4.6, 0}, 1.5, 0.1, {0, 0, 1}}, "rudder");
    tailplane(m, {{8.6, 0.9, 0.3}, 2.2, {9.8, 1.0, 5.2}, 1.1, 0.1});
    wheelLeg(m, "wheel_nose", {-8.2, -2.75, 0}, 0.45, 0.22, {-8.2, -0.9, 0});
    wheelLeg(m, "wheel_left", {-1.0, -2.6, 4.6}, 0.6, 0.3, {-1.0, -1.0, 4.6});
    wheelLeg(m, "wheel_right", {-1.0, -2.6, -4.6}, 0.6, 0.3, {-1.0, -1.0, -4.6});
    return m;
}

Mesh bomber() {
    Mesh m("bomber");
    standardMaterials(m);
    warmPaint(m);
    m.add("main", loft({S(-9.4, -0.05, 0.6, 0.6), S(-7.5, 0.05, 1.0, 1.05), S(-4, 0.1, 1.05, 1.1),
                        S(4, 0.1, 1.0, 1.05), S(8, 0.3, 0.5, 0.55), S(10, 0.5, 0.12, 0.15),
                        S(10.3, 0.55, 0, 0)},
                       "paint", 18));
    m.add("main", ellipsoid({-9.5, -0.05, 0}, {1.0, 0.6, 0.6}, "glass"));
    m.add("main", ellipsoid({-6.3, 1.0, 0}, {1.3, 0.5, 0.55}, "glass"));
    mainWing(m, {{-3.2, -0.2, 1.0}, 5.2, {-0.5, 0.3, 9.8}, 2.0, 0.12}, 0.62, 0.95, 0.75);
    // The pods and the main wheels share z 3.6, so each leg hangs below its engine.
    for (double z : {3.6, -3.6}) nacelle(m, -5.5, 3.2, -0.25, z, 0.75, true);
    fin(m, {{6.4, 0.6, 0}, 3.0, {9.2, 4.0, 0}, 1.4, 0.1, {0, 0, 1}}, "rudder");
    tailplane(m, {{7.6, 0.6, 0.3}, 2.1, {8.8, 0.7, 4.3}, 1.0, 0.1});
    wheelLeg(m, "wheel_nose", {-6.0, -1.9, 0}, 0.4, 0.2, {-6.0, -0.6, 0});
    wheelLeg(m, "wheel_left", {-0.5, -1.9, 3.6}, 0.55, 0.3, {-0.5, -0.6, 3.6});
    wheelLeg(m, "wheel_right", {-0.5, -1.9, -3.6}, 0.55, 0.3, {-0.5, -0.6, -3.6});
    return m;
}

Mesh airship() {
    Mesh m("airship");
    standardMaterials(m);
    coolPaint(m);
    m.material("envelope", 0.8, 0.78, 0.7);
    m.material("envelope_dark", 0.66, 0.64, 0.58);
    // The first and last sections have no size, so the ends close as fans of triangles. The band
    // numbers below count the gaps between these twelve sections and shift if one is added or
    // removed.
    const std::vector<Section> env = {
        S(-79, 0, 0, 0),     S(-75, 0, 6, 6),     S(-67, 0, 11, 11),   S(-52, 0, 15.2, 15.2),
        S(-30, 0, 16.8, 16.8), S(-12, 0, 17, 17), S(0, 0, 17, 17),     S(12, 0, 17, 17),
        S(35, 0, 14.5, 14.5), S(55, 0, 10, 10),   S(70, 0, 5, 5),      S(79, 0, 0, 0)};
    Solid envelope = loft(env, "envelope", 24);
    const size_t sides = size_t(detailed(24));
    // Alternate fabric panels and one faction band round the middle.
    for (size_t i = 0; i < envelope.triangles.size(); ++i) {
        // The nose cap fan has a triangle a side, every band after it two.
        const size_t band = i < sides ? 0 : 1 + (i - sides) / (2 * sides);
        // With 24 sides, triangles 0 to 23 are band 0 and 24 to 71 band 1; band 5 is 216 to 263,
        // from x -12 to 0. In the other bands i / 2 numbers the quads, so every second one turns
        // dark and the panels line up lengthwise. Bands 0 and 10 are the end fans and stay plain.
        if (band == 5) envelope.materials[i] = "stripe";
        else if ((i / 2) % 2 == 1 && band > 0 && band < 10) envelope.materials[i] = "envelope_dark";
    }
    // Faces up to 60 degrees apart share a blended normal when the mesh is written, so the flat
    // panels shade as one round hull.
    envelope.creaseDegrees = 60;
    m.add("main", envelope);
    m.add("main", loft({S(-22, -18.2, 0, 0), S(-20, -18.5, 2.4, 2.2, 3), S(-14, -18.5, 3.2, 2.8, 3),
                        S(10, -18.5, 3.2, 2.8, 3), S(15, -18.2, 2, 1.8), S(17, -18, 0, 0)},
                       "paint", 16));
    m.add("main", box({-4, -18.0, 0}, {26, 0.8, 6.3}, "glass"));
    for (double x : {-12.0, 4.0}) m.add("main", box({x, -16.3, 0}, {3, 2.2, 1.6}, "paint_dark"));
    // Cruciform tail: elevators on the horizontal fins, a rudder on each vertical one.
    const Panel left = {{50, 0, 8}, 14, {62, 0, 26}, 8, 0.08};
    // The root at z 8 is inside the envelope, whose radius is about 11 at x 50. The elevator
    // starts at fraction 0.15, which is z 8 + 0.15 * 18 = 10.7.
    controlSurface(m, left, 0.15, 1.0, 0.7, "main", "elevator_left", "paint", "paint_dark");
    controlSurface(m, mirrored(left), 0.15, 1.0, 0.7, "main", "elevator_right", "paint",
                   "paint_dark");
    // The upright fins repeat the numbers of the level ones with y in place of z. Their rudders
    // have separate names and so are separate parts.
    controlSurface(m, {{50, 8, 0}, 14, {62, 26, 0}, 8, 0.08, {0, 0, 1}}, 0.15, 1.0, 0.7, "main",
                   "rudder_top", "paint", "paint_dark");
    controlSurface(m, {{50, -8, 0}, 14, {62, -26, 0}, 8, 0.08, {0, 0, 1}}, 0.15, 1.0, 0.7, "main",
                   "rudder_bottom", "paint", "paint_dark");
    // Engine cars on outriggers from the gondola.
    for (double x : {-8.0, 8.0}) {
        for (double z : {7.5, -7.5}) {
            nacelle(m, x - 3, x + 3, -16.5, z, 1.1, false);
            // z * 0.3 starts the strut 2.25 out, within the gondola's half width of 3.2, and it
            // ends at the middle of the engine car, so both ends are hidden.
            m.add("main", rod({x, -17.5, z * 0.3}, {x, -16.5, z}, 0.25, "strut"));
        }
    }
    fourPropellers(m, 4, 2.6);
    // The trapeze the fighters hook on to hangs below the gondola.
    for (double z : {-1.6, 1.6}) {
        // Each side is a V: two legs start just inside the gondola's underside and meet at x -4,
        // right above the bar.
        m.add("main", rod({-7, -21.0, z}, {-4, -28, z}, 0.2, "strut"));
        m.add("main", rod({-1, -21.0, z}, {-4, -28, z}, 0.2, "strut"));
    }
    m.add("main", rod({-4, -28.2, -2.2}, {-4, -28.2, 2.2}, 0.3, "paint_dark"));
    // The middle of the bar, which must be changed along with it. The call runs twice, since the
    // airship is built again for its coarse copy, with the same point both times.
    report().point("airship", "trapeze hook", {-4, -28.2, 0});
    // The mark spans x -50 to -40, where the envelope widens to about 16.07, so 16.1 clears it
    // over the whole width.
    roundel(m, {-45, 0, 16.1}, {0, 0, 1}, 5, "mark_outer", "mark_inner");
    roundel(m, {-45, 0, -16.1}, {0, 0, -1}, 5, "mark_outer", "mark_inner");
    return m;
}

Mesh turret() {
    Mesh m("turret");
    standardMaterials(m);
    m.material("paint", 0.4, 0.42, 0.44);
    m.material("barrel", 0.16, 0.16, 0.17);
    m.add("main", cylinder({0, -0.35, 0}, {0, 0.2, 0}, 1.0, 0.95, "paint", 16));
    m.add("main", ellipsoid({0, 0.2, 0}, {0.85, 0.7, 0.85}, "glass", 8, 14));
    for (double z : {-0.24, 0.24}) {
        // The barrel starts inside the dome. The thicker sleeve ends at -1.0, beyond the dome's
        // reach of 0.85, and so covers the place where the barrel comes through the glass.
        m.add("main", rod({-0.4, 0.38, z}, {-2.3, 0.38, z}, 0.07, "barrel", 8));
        m.add("main", rod({-0.4, 0.38, z}, {-1.0, 0.38, z}, 0.12, "paint", 8));
    }
    return m;
}

Mesh rocket() {
    Mesh m("rocket");
    m.material("body", 0.55, 0.56, 0.5);
    m.material("nose", 0.7, 0.2, 0.12);
    m.material("fin", 0.3, 0.32, 0.3);
    m.add("main", loft({S(-0.95, 0, 0, 0), S(-0.75, 0, 0.06, 0.06), S(-0.6, 0, 0.085, 0.085),
                        S(0.85, 0, 0.085, 0.085), S(0.9, 0, 0.06, 0.06)},
                       "body", 10));
    // The coloured tip fits over the body's own point: 0.062 against 0.06 in radius, and 0.02
    // longer.
    m.add("main", cylinder({-0.75, 0, 0}, {-0.97, 0, 0}, 0.062, 0, "nose", 10));
    if (coarseDetail()) {
        // Each opposite pair of fins as one plate through the body, which hides its middle:
        // the same outline from half the triangles.
        for (int i = 0; i < 2; ++i) {
            // The plate is centred on the axis and reaches 0.27 to both sides, so two of them, at
            // 45 and 135 degrees, make four fins.
            Solid f = box({0.72, 0, 0}, {0.3, 0.54, 0.02}, "fin");
            m.add("main", rotated(f, {1, 0, 0}, 45 + 90 * i));
        }
        return m;
    }
    for (int i = 0; i < 4; ++i) {
        // Each fin runs from 0.05, inside the body's radius of 0.085, out to 0.27, the reach of
        // the coarse plates.
        Solid f = box({0.72, 0.16, 0}, {0.3, 0.22, 0.02}, "fin");
        m.add("main", rotated(f, {1, 0, 0}, 45 + 90 * i));
    }
    return m;
}

// The model with a coarse copy of itself in the part "far", which the game draws instead of it
// once the aircraft is a few dozen pixels wide: the airframe and its control surfaces at rest,
// with a third as many sides to every round shape and fewer chord stations. The undercarriage
// and the propellers stay the model's own, drawn as they are whenever they show.
Mesh withFarCopy(Mesh (*build)()) {
    Mesh model = build();
    // The detail level is shared by all builds, so it has to return to 1 afterwards; otherwise
    // every later model, the turret included, would come out coarse.
    setDetail(0.4);
    const Mesh coarse = build();
    setDetail(1);
    // Everything lands in a single part, so the copied control surfaces cannot move on their own.
    // Only solids are copied; their materials are already in model, because the same builder
    // registered them.
    model.addParts("far", coarse, [](const std::string& part) {
        const auto endsWith = [&](const char* end) {
            const std::string e = end;
            return part.size() >= e.size() && part.compare(part.size() - e.size(), e.size(), e) == 0;
        };
        // Of the york's parts, "main", "rudder_left" and "aileron_left" are taken, while
        // "wheel_tail" and "prop3_fast" are not. A new moving part with another kind of name would
        // be frozen into the far copy.
        return part != "undercarriage" && part.rfind("wheel", 0) != 0 && !endsWith("_slow") && !endsWith("_fast");
    });
    return model;
}

}  // namespace

std::vector<Mesh> aircraftMeshes() {
    std::vector<Mesh> all;
    // The list holds the builders and not finished meshes, because withFarCopy has to run each one
    // twice.
    for (Mesh (*build)() : {meteor, vampire, yak, sukhoi, york, tupolev, airliner, bomber, airship})
        all.push_back(withFarCopy(build));
    all.push_back(turret());
    // Its coarse copy hangs on the racks of aircraft drawn from theirs.
    all.push_back(withFarCopy(rocket));
    return all;
}

}  // namespace zelmora::meshgen
