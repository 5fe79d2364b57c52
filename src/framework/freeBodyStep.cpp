#include "framework/freeBodyStep.h"

#include <ode/ode.h>

#include <cstring>

namespace zelmora {

namespace {

// The arrays the engine hands out read-only are the body's own: the step writes them in place,
// as the engine's own step does.
double* writable(const double* engineArray) { return const_cast<double*>(engineArray); }

bool steppable(dxBody* body) {
    return !dBodyIsKinematic(body) && !dBodyGetFiniteRotationMode(body) && dBodyGetLinearDamping(body) == 0 &&
           dBodyGetAngularDamping(body) == 0 && !dBodyGetAutoDisableFlag(body);
}

}  // namespace

bool FreeBodyStep::prepare(const std::vector<dxBody*>& list) {
    // The chain changes whenever a round is fired or gone: the inverse inertia of a body
    // prepared last time is kept when its mass record is the same (an address may come back for
    // another body).
    previous.swap(bodies);
    previousIndex.clear();
    for (size_t i = 0; i < previous.size(); ++i) previousIndex[previous[i].body] = i;
    bodies.clear();
    for (dxBody* body : list) {
        if (!steppable(body)) {
            bodies.clear();
            return false;
        }
        Body& b = bodies.emplace_back();
        b.body = body;
        b.position = writable(dBodyGetPosition(body));
        b.quaternion = writable(dBodyGetQuaternion(body));
        b.rotation = dBodyGetRotation(body);
        b.linear = writable(dBodyGetLinearVel(body));
        b.angular = writable(dBodyGetAngularVel(body));
        b.force = writable(dBodyGetForce(body));
        b.torque = writable(dBodyGetTorque(body));
        dMass mass;
        dBodyGetMass(body, &mass);
        b.mass = mass.mass;
        std::memcpy(b.inertia, mass.I, sizeof b.inertia);
        const auto kept = previousIndex.find(body);
        if (kept != previousIndex.end() && previous[kept->second].mass == b.mass &&
            std::memcmp(previous[kept->second].inertia, b.inertia, sizeof b.inertia) == 0) {
            std::memcpy(b.inverse, previous[kept->second].inverse, sizeof b.inverse);
        } else if (dInvertPDMatrix(mass.I, b.inverse, 3) == 0) {
            // What the engine does when the mass is set.
            dRSetIdentity(b.inverse);
        }
        b.inverseMass = dRecip(mass.mass);
        b.maxAngularSpeed = dBodyGetMaxAngularSpeed(body);
        b.gravity = dBodyGetGravityMode(body) != 0;
        b.gyroscopic = dBodyGetGyroscopicMode(body) != 0;
    }
    return true;
}

void FreeBodyStep::step(double h, double gravityY) {
    for (Body& b : bodies) stepBody(b, h, gravityY);
}

void FreeBodyStep::stepBody(Body& b, double h, double gravityY) {
    // Gravity into the force.
    dReal f[3] = {b.force[0], b.force[1], b.force[2]};
    dReal t[3] = {b.torque[0], b.torque[1], b.torque[2]};
    if (gravityY != 0 && b.gravity) f[1] += b.mass * gravityY;

    // The inverse inertia in the world frame (only the three rows of three are read).
    const dReal* r = b.rotation;
    dMatrix3 tmp;
    dMatrix3 inverse;
    dMultiply2_333(tmp, b.inverse, r);
    dMultiply0_333(inverse, r, tmp);

    dReal avel[3] = {b.angular[0], b.angular[1], b.angular[2]};
    if (b.gyroscopic && b.inverseMass > 0) {
        // The engine's implicit gyroscopic torque (Lacoursière's stabilised form).
        dMatrix3 inertia;
        dMultiply2_333(tmp, b.inertia, r);
        dMultiply0_333(inertia, r, tmp);
        dVector3 momentum;
        dMultiply0_331(momentum, inertia, avel);
        dMatrix3 tilde;
        tilde[0] = tilde[5] = tilde[10] = 0;
        dSetCrossMatrixMinus(tilde, momentum, 4);
        for (int row = 0; row < 12; row += 4) {
            for (int i = row; i < row + 3; ++i) tilde[i] = tilde[i] * h + inertia[i];
        }
        dScaleVector3(momentum, dRecip(h));
        dMatrix3 tildeInverse;
        if (dInvertMatrix3(tildeInverse, tilde) != 0) {
            dMultiply0_333(tilde, inertia, tildeInverse);
            tilde[0] -= 1;
            tilde[5] -= 1;
            tilde[10] -= 1;
            dVector3 gyroscopic;
            dMultiply0_331(gyroscopic, tilde, momentum);
            for (int i = 0; i < 3; ++i) t[i] += gyroscopic[i];
        }
    }

    // The velocities.
    const dReal inverseMassTimesStep = h * b.inverseMass;
    dReal lvel[3];
    for (int j = 0; j < 3; ++j) {
        lvel[j] = b.linear[j] + inverseMassTimesStep * f[j];
        t[j] *= h;
    }
    dMultiplyAdd0_331(avel, inverse, t);

    // The body moved on, its angular speed capped first where it has a cap.
    const dReal cap = b.maxAngularSpeed;
    if (cap < dInfinity) {
        const dReal speed2 = dCalcVectorDot3(avel, avel);
        if (speed2 > cap * cap) {
            const dReal scale = cap / dSqrt(speed2);
            dScaleVector3(avel, scale);
        }
    }
    for (int j = 0; j < 3; ++j) b.position[j] += h * lvel[j];
    dReal dq[4];
    dDQfromW(dq, avel, b.quaternion);
    dQuaternion turned;
    for (int j = 0; j < 4; ++j) turned[j] = b.quaternion[j] + h * dq[j];
    for (int j = 0; j < 3; ++j) {
        b.linear[j] = lvel[j];
        b.angular[j] = avel[j];
        b.force[j] = 0;
        b.torque[j] = 0;
    }
    // Normalised and made a rotation as the engine's step does, and the geometries told.
    dBodySetQuaternion(b.body, turned);
}

}  // namespace zelmora
