/*
 * Builds aircraft pieces from the primitive solids and adds them to the caller's mesh under named
 * parts, while hinge lines and wheel hubs collect as text in one shared report. The report fills
 * as models are built, so it has to be read after them. The detail setting at build time decides
 * whether a control surface is split off and whether anything is logged.
 */
#include "parts.h"

#include <cstdio>

namespace zelmora::meshgen {

// Thickness is copied unchanged, but as it is a fraction of the chord the slice still tapers.
// Chords of 2 at the root and 1 at the tip, cut at 0.25 and 0.75, give 1.75 and 1.25.
Panel spanSlice(const Panel& p, double t0, double t1) {
    auto lerp = [](Vec a, Vec b, double t) { return a + (b - a) * t; };
    Panel s = p;
    s.rootLeadingEdge = lerp(p.rootLeadingEdge, p.tipLeadingEdge, t0);
    s.tipLeadingEdge = lerp(p.rootLeadingEdge, p.tipLeadingEdge, t1);
    s.rootChord = p.rootChord + (p.tipChord - p.rootChord) * t0;
    s.tipChord = p.rootChord + (p.tipChord - p.rootChord) * t1;
    return s;
}

namespace {
std::string vec(Vec p) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.2f %.2f %.2f)", p.x, p.y, p.z);
    return text;
}
}  // namespace

// The coarse copies share their model's hinges and wheels: only the model's own are told.
void Report::hinge(const std::string& mesh, const Hinge& h) {
    if (coarseDetail()) return;
    text_ += mesh + " moveable " + h.part + " " + vec(h.from) + " " + vec(h.to) + "\n";
}

void Report::point(const std::string& mesh, const std::string& what, Vec p) {
    if (coarseDetail()) return;
    text_ += mesh + " " + what + " " + vec(p) + "\n";
}

Report& report() {
    static Report r;
    return r;
}

Hinge controlSurface(Mesh& mesh, const Panel& panel, double t0, double t1, double hingeU,
                     const std::string& fixedPart, const std::string& movingPart,
                     const std::string& material, const std::string& controlMaterial) {
    const Panel middle = spanSlice(panel, t0, t1);
    // Taken before the coarse branch, so the caller gets the hinge at either detail.
    const Hinge h = {movingPart, chordPoint(middle, hingeU, false), chordPoint(middle, hingeU, true)};
    // The coarse copy's surfaces never move: one panel, a third of the triangles.
    if (coarseDetail()) {
        mesh.add(fixedPart, wing(panel, material));
        return h;
    }
    // A slice of no width would be degenerate, so a surface reaching the root or tip has no
    // neighbour there: 0.5 to 1 adds an inner slice but no outer one.
    if (t0 > 0) mesh.add(fixedPart, wing(spanSlice(panel, 0, t0), material));
    mesh.add(fixedPart, wing(middle, material, 0, hingeU));
    // A small gap behind the hinge keeps the moving surface from touching the fixed one.
    mesh.add(movingPart, wing(middle, controlMaterial, hingeU + 0.01, 1));
    if (t1 < 1) mesh.add(fixedPart, wing(spanSlice(panel, t1, 1), material));
    report().hinge(mesh.name(), h);
    return h;
}

void propeller(Mesh& mesh, const std::string& slowPart, const std::string& fastPart,
               double radius, int blades) {
    for (int i = 0; i < blades; ++i) {
        Panel blade{{-0.12, radius * 0.12, 0}, 0.32, {-0.06, radius, 0}, 0.16, 0.1, {0, 0, 1}};
        Solid s = wing(blade, "propeller");
        s = rotated(s, {0, 1, 0}, 70);  // blade pitch: the chord lies nearly in the disc
        // The spin about x must follow the pitch, which turns the blade about its own span while
        // that still lies along y. Three blades land at 0, 120 and 240 degrees.
        s = rotated(s, {1, 0, 0}, 360.0 * i / blades);
        mesh.add(slowPart, s);
    }
    mesh.add(slowPart, cylinder({-0.1, 0, 0}, {0.1, 0, 0}, radius * 0.14, radius * 0.14, "propeller"));
    Solid disc = cylinder({-0.02, 0, 0}, {0.02, 0, 0}, radius, radius, "prop_disc", 24);
    disc.creaseDegrees = 10;
    mesh.add(fastPart, disc);
}

void wheelLeg(Mesh& mesh, const std::string& wheelPart, Vec hub, double radius, double width,
              Vec attach) {
    mesh.add(wheelPart, wheel(hub, radius, width, "tyre"));
    mesh.add(wheelPart, wheel(hub, radius * 0.5, width * 1.15, "hub"));
    // The leg stops beside the tyre so that the wheel sphere never touches it.
    const Vec side = {0, 0, hub.z >= 0 ? -1.0 : 1.0};
    // A hub at z 1.5 with a tyre 0.2 wide puts the foot at z 1.32; a hub at z 0 gets its leg on
    // the -z side.
    const Vec foot = hub + side * (width * 0.5 + 0.08);
    mesh.add("undercarriage", rod(foot, attach, 0.07, "strut"));
    report().point(mesh.name(), "wheel " + wheelPart, hub);
}

void standardMaterials(Mesh& mesh) {
    mesh.material("glass", 0.16, 0.22, 0.28);
    mesh.material("frame", 0.15, 0.15, 0.15);
    mesh.material("intake", 0.05, 0.05, 0.06);
    mesh.material("propeller", 0.12, 0.11, 0.10);
    // Shininess 22 gives the disc an alpha of 0.22.
    mesh.material("prop_disc", 0.55, 0.55, 0.52, 22);
    mesh.material("tyre", 0.08, 0.08, 0.08);
    mesh.material("hub", 0.55, 0.55, 0.55);
    mesh.material("strut", 0.45, 0.46, 0.47);
    mesh.material("exhaust_pipe", 0.25, 0.18, 0.14);
}

}  // namespace zelmora::meshgen

namespace zelmora::meshgen {
void roundel(Mesh& mesh, Vec centre, Vec normal, double radius, const std::string& outer,
             const std::string& inner) {
    const Vec n = normalize(normal);
    // The outer disc is sunk 0.01 into the surface and the inner one stands 0.015 above it, so
    // their faces do not share a plane and flicker.
    Solid a = cylinder(centre - n * 0.01, centre + n * 0.03, radius, radius, outer, 16);
    Solid b = cylinder(centre, centre + n * 0.045, radius * 0.45, radius * 0.45, inner, 12);
    a.creaseDegrees = b.creaseDegrees = 10;
    mesh.add("main", a);
    mesh.add("main", b);
}
}  // namespace zelmora::meshgen
