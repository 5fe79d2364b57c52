// Assemblies shared by the aircraft models: lifting surfaces with their control surfaces,
// propellers, undercarriage legs. Each records where its hinges and wheels are, so the report
// can be checked against the aircraft files.
#pragma once

#include <string>
#include <vector>

#include "primitives.h"

namespace zelmora::meshgen {

// The slice of a panel between two span fractions (0 root, 1 tip).
Panel spanSlice(const Panel& panel, double t0, double t1);

// A hinge line for the report: the two points a moveable turns about.
struct Hinge {
    std::string part;
    Vec from, to;
};

class Report {
public:
    void hinge(const std::string& mesh, const Hinge& h);
    void point(const std::string& mesh, const std::string& what, Vec p);
    [[nodiscard]] std::string text() const { return text_; }

private:
    std::string text_;
};

Report& report();

// Adds a panel to `fixedPart`, with the chord behind hingeU between span fractions t0 and t1
// going to `movingPart` instead. Returns the hinge line from the t0 end to the t1 end.
Hinge controlSurface(Mesh& mesh, const Panel& panel, double t0, double t1, double hingeU,
                     const std::string& fixedPart, const std::string& movingPart,
                     const std::string& material, const std::string& controlMaterial);

// A propeller modelled round the origin with its axis along x, as the renderer turns it about
// its own position: blades for the slow part, a translucent disc for the fast one.
void propeller(Mesh& mesh, const std::string& slowPart, const std::string& fastPart,
               double radius, int blades);

// A wheel part and its leg in "undercarriage" from the wheel's hub up to the airframe.
void wheelLeg(Mesh& mesh, const std::string& wheelPart, Vec hub, double radius, double width,
              Vec attach);

// Shared paint and glass, so every type is lit alike.
void standardMaterials(Mesh& mesh);

}  // namespace zelmora::meshgen

namespace zelmora::meshgen {
// A faction mark: two flat discs laid on a surface, the outer ring and the centre.
void roundel(Mesh& mesh, Vec centre, Vec normal, double radius, const std::string& outer,
             const std::string& inner);
}  // namespace zelmora::meshgen
