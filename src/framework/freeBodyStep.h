// The engine's quick-step for bodies that nothing constrains. When no enabled body holds a joint
// that gives the solver a row (the null links of the free-body chain give none), the engine's
// step is, body by body: gravity into the force, the inertia and its inverse turned into the
// world frame, the implicit gyroscopic torque, the velocities from force and torque, then the
// body moved on. Here each body goes through exactly that arithmetic, term by term in the
// engine's order (its own inline helpers), so that positions and velocities come out the same to
// the bit, but without the island search, the memory arenas, the job machinery and the locks
// around every geometry's move, which cost the engine as much as the arithmetic itself.
#pragma once

#include <cstddef>
#include <vector>

struct dxBody;

namespace zelmora {

class FreeBodyStep {
public:
    // Reads what the step needs of each body: its mass, inertia and modes, which the game sets
    // when it makes a body. False, keeping nothing, when a body uses what the step does not
    // reproduce (kinematic motion, finite rotation, damping, automatic disabling).
    bool prepare(const std::vector<dxBody*>& bodies);
    [[nodiscard]] size_t size() const { return bodies.size(); }
    // One step of stepSize seconds for every prepared body, as the engine's quick-step makes it
    // when these are all its enabled bodies and none holds a joint with rows; gravityY is the
    // world's gravity, which has no other component. The force and torque accumulators are
    // emptied, as the engine's step empties them.
    void step(double stepSize, double gravityY);

    // What the step keeps of a body.
    struct Body {
        dxBody* body;
        // The engine's own arrays of the body, which stay in place for its life.
        double* position;
        double* quaternion;
        const double* rotation;
        double* linear;
        double* angular;
        double* force;
        double* torque;
        double inertia[12];  // in the body frame, three rows of four
        double inverse[12];  // its inverse, as the engine works it out when the mass is set
        double mass;
        double inverseMass;
        double maxAngularSpeed;  // infinite without a cap
        bool gravity;
        bool gyroscopic;  // with a finite mass, as the engine requires for the term
    };

private:
    std::vector<Body> bodies;
    // The bodies with gravity and the gyroscopic term and those with gravity alone (the rounds),
    // which go through the step four at a time, and the others.
    std::vector<Body*> grouped;
    std::vector<Body*> groupedRounds;
    std::vector<Body*> single;
    std::vector<Body> previous;  // those of the last preparation
};

}  // namespace zelmora
