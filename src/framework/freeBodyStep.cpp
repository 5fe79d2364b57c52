#include "framework/freeBodyStep.h"

#include <ode/ode.h>

#include <algorithm>
#include <cmath>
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

// ---- the engine's arithmetic ------------------------------------------------------------------
// Written once for a number type that is either one body's double or four bodies' doubles side
// by side, so that four bodies go through it at once lane by lane: every operation works on each
// lane alone, as it would on one double, so each lane's result is the one body's to the bit.
// Each helper is the engine's inline helper of the same shape (odemath.h), its terms in its
// order. Matrices are three rows of four, as the engine keeps them; the fourth column is
// neither read nor written.

using Double4 = double __attribute__((vector_size(32)));
constexpr size_t lanes = 4;

// The helpers below return lanes by value; they are always inlined into the functions of this
// file that use them, so no call ever crosses an ABI boundary with them, with AVX or without.
// (The compiler warns at the end of the file, where it instantiates them: the warning stays
// off for the rest of it.)
#pragma GCC diagnostic ignored "-Wpsabi"

// a[0] b[0] + a[sa] b[sb] + a[2 sa] b[2 sb].
template <class T>
[[gnu::always_inline]] inline T dot3(const T* a, const T* b, int sa, int sb) {
    return a[0] * b[0] + a[sa] * b[sb] + a[2 * sa] * b[2 * sb];
}

// res = a b (dMultiply0_331).
template <class T>
[[gnu::always_inline]] inline void multiply331(T* res, const T* a, const T* b) {
    const T r0 = dot3(a, b, 1, 1);
    const T r1 = dot3(a + 4, b, 1, 1);
    const T r2 = dot3(a + 8, b, 1, 1);
    res[0] = r0;
    res[1] = r1;
    res[2] = r2;
}

// res = a b (dMultiply0_333): each row of a against the columns of b.
template <class T>
[[gnu::always_inline]] inline void multiply0_333(T* res, const T* a, const T* b) {
    for (int i = 0; i < 12; i += 4) {
        const T r0 = dot3(b + 0, a + i, 4, 1);
        const T r1 = dot3(b + 1, a + i, 4, 1);
        const T r2 = dot3(b + 2, a + i, 4, 1);
        res[i] = r0;
        res[i + 1] = r1;
        res[i + 2] = r2;
    }
}

// res = a b^T (dMultiply2_333).
template <class T>
[[gnu::always_inline]] inline void multiply2_333(T* res, const T* a, const T* b) {
    for (int i = 0; i < 12; i += 4) multiply331(res + i, b, a + i);
}

// The body's step up to its angular speed cap: gravity into the force, the implicit gyroscopic
// torque, the new velocities and the new position (dxQuickStepIsland's stages for a body without
// constraint rows, then the first half of dxStepBody). `gyroscopic` holds for every lane.
template <class T>
struct Motion {
    T force[3];
    T torque[3];
    T rotation[12];
    T inertia[12];
    T inverse[12];
    T mass;
    T inverseMass;
    T linear[3];
    T angular[3];
    T position[3];
    T quaternion[4];
};

template <class T>
[[gnu::always_inline]] inline void accelerate(Motion<T>& m, double h, double gravityY, bool gravity,
                                              bool gyroscopic) {
    T f[3] = {m.force[0], m.force[1], m.force[2]};
    T t[3] = {m.torque[0], m.torque[1], m.torque[2]};
    if (gravityY != 0 && gravity) f[1] = f[1] + m.mass * gravityY;

    const T* r = m.rotation;
    T tmp[12];
    T inverse[12];
    multiply2_333(tmp, m.inverse, r);
    multiply0_333(inverse, r, tmp);

    T* w = m.angular;
    if (gyroscopic) {
        // Lacoursière's stabilised implicit form, as the engine computes it.
        T inertia[12];
        multiply2_333(tmp, m.inertia, r);
        multiply0_333(inertia, r, tmp);
        T momentum[3];
        multiply331(momentum, inertia, w);
        // dSetCrossMatrixMinus, then times the step plus the inertia.
        T tilde[12];
        tilde[0] = tilde[5] = tilde[10] = T{};
        tilde[1] = +momentum[2];
        tilde[2] = -momentum[1];
        tilde[4] = -momentum[2];
        tilde[6] = +momentum[0];
        tilde[8] = +momentum[1];
        tilde[9] = -momentum[0];
        for (int row = 0; row < 12; row += 4) {
            for (int i = row; i < row + 3; ++i) tilde[i] = tilde[i] * h + inertia[i];
        }
        const double perStep = dRecip(h);
        for (T& l : momentum) l = l * perStep;
        // dInvertMatrix3: nothing is added where the determinant is 0.
        const T* a = tilde;
        const T det = a[0] * (a[5] * a[10] - a[9] * a[6]) - a[1] * (a[4] * a[10] - a[8] * a[6]) +
                      a[2] * (a[4] * a[9] - a[8] * a[5]);
        const T detRecip = 1.0 / det;
        T inv[12];
        inv[0] = (a[5] * a[10] - a[6] * a[9]) * detRecip;
        inv[1] = (a[9] * a[2] - a[1] * a[10]) * detRecip;
        inv[2] = (a[1] * a[6] - a[5] * a[2]) * detRecip;
        inv[4] = (a[6] * a[8] - a[4] * a[10]) * detRecip;
        inv[5] = (a[0] * a[10] - a[8] * a[2]) * detRecip;
        inv[6] = (a[4] * a[2] - a[0] * a[6]) * detRecip;
        inv[8] = (a[4] * a[9] - a[8] * a[5]) * detRecip;
        inv[9] = (a[8] * a[1] - a[0] * a[9]) * detRecip;
        inv[10] = (a[0] * a[5] - a[1] * a[4]) * detRecip;
        T turned[12];
        multiply0_333(turned, inertia, inv);
        turned[0] = turned[0] - 1;
        turned[5] = turned[5] - 1;
        turned[10] = turned[10] - 1;
        T extra[3];
        multiply331(extra, turned, momentum);
        for (int i = 0; i < 3; ++i) t[i] = det != T{} ? t[i] + extra[i] : t[i];
    }

    const T inverseMassTimesStep = h * m.inverseMass;
    for (int j = 0; j < 3; ++j) {
        m.linear[j] = m.linear[j] + inverseMassTimesStep * f[j];
        t[j] = t[j] * h;
    }
    T change[3];
    multiply331(change, inverse, t);
    for (int j = 0; j < 3; ++j) w[j] = w[j] + change[j];
    for (int j = 0; j < 3; ++j) m.position[j] = m.position[j] + h * m.linear[j];
}

// The quaternion turned by the (capped) angular velocity over the step (dDQfromW, then the
// increment), not yet normalised.
template <class T>
[[gnu::always_inline]] inline void turn(Motion<T>& m, double h) {
    const T* w = m.angular;
    T* q = m.quaternion;
    const T dq[4] = {0.5 * (-w[0] * q[1] - w[1] * q[2] - w[2] * q[3]), 0.5 * (w[0] * q[0] + w[1] * q[3] - w[2] * q[2]),
                     0.5 * (-w[0] * q[3] + w[1] * q[0] + w[2] * q[1]), 0.5 * (w[0] * q[2] - w[1] * q[1] + w[2] * q[0])};
    for (int j = 0; j < 4; ++j) q[j] = q[j] + h * dq[j];
}

}  // namespace

bool FreeBodyStep::prepare(const std::vector<dxBody*>& list) {
    // The chain changes whenever a round is fired or gone: the inverse inertia of a body
    // prepared last time is kept when its mass record is the same (an address may come back for
    // another body). Both lists keep the chain's order, so the search for each body goes on from
    // where the last one was found; a new body (mostly a round, at the end) is looked for to the
    // end of the list.
    previous.swap(bodies);
    size_t searchFrom = 0;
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
        const Body* kept = nullptr;
        for (size_t j = searchFrom; j < previous.size(); ++j) {
            if (previous[j].body == body) {
                kept = &previous[j];
                searchFrom = j + 1;
                break;
            }
        }
        if (kept && kept->mass == b.mass && std::memcmp(kept->inertia, b.inertia, sizeof b.inertia) == 0) {
            std::memcpy(b.inverse, kept->inverse, sizeof b.inverse);
        } else if (dInvertPDMatrix(mass.I, b.inverse, 3) == 0) {
            // What the engine does when the mass is set.
            dRSetIdentity(b.inverse);
        }
        b.inverseMass = dRecip(mass.mass);
        b.maxAngularSpeed = dBodyGetMaxAngularSpeed(body);
        b.gravity = dBodyGetGravityMode(body) != 0;
        b.gyroscopic = dBodyGetGyroscopicMode(body) != 0 && b.inverseMass > 0;
    }
    // Those that share the common modes go four at a time: the aircraft, and the rounds (with
    // gravity, without the gyroscopic term).
    grouped.clear();
    groupedRounds.clear();
    single.clear();
    for (Body& b : bodies) {
        if (!b.gravity) {
            single.push_back(&b);
        } else {
            (b.gyroscopic ? grouped : groupedRounds).push_back(&b);
        }
    }
    return true;
}

namespace {

[[gnu::always_inline]] inline void setLane(double& to, size_t, double value) { to = value; }
[[gnu::always_inline]] inline void setLane(Double4& to, size_t k, double value) { to[k] = value; }
[[gnu::always_inline]] inline double lane(const double& from, size_t) { return from; }
[[gnu::always_inline]] inline double lane(const Double4& from, size_t k) { return from[k]; }

// Up to `width` bodies through one pass of the arithmetic (lanes past `count` repeat the last
// body and are thrown away), then each moved in place and its geometries told.
template <class T, size_t width>
[[gnu::always_inline]] inline void stepLanes(FreeBodyStep::Body* const* group, size_t count, double h, double gravityY,
                                             bool gravity, bool gyroscopic) {
    Motion<T> m;
    for (size_t k = 0; k < width; ++k) {
        const FreeBodyStep::Body& b = *group[std::min(k, count - 1)];
        for (int j = 0; j < 3; ++j) {
            setLane(m.force[j], k, b.force[j]);
            setLane(m.torque[j], k, b.torque[j]);
            setLane(m.linear[j], k, b.linear[j]);
            setLane(m.angular[j], k, b.angular[j]);
            setLane(m.position[j], k, b.position[j]);
        }
        for (int j = 0; j < 4; ++j) setLane(m.quaternion[j], k, b.quaternion[j]);
        for (int row = 0; row < 12; row += 4) {
            for (int i = row; i < row + 3; ++i) {
                setLane(m.rotation[i], k, b.rotation[i]);
                setLane(m.inertia[i], k, b.inertia[i]);
                setLane(m.inverse[i], k, b.inverse[i]);
            }
        }
        setLane(m.mass, k, b.mass);
        setLane(m.inverseMass, k, b.inverseMass);
    }
    accelerate(m, h, gravityY, gravity, gyroscopic);
    // dxStepBody's cap on the angular speed, lane by lane (it seldom bites).
    const T speed2 = dot3(m.angular, m.angular, 1, 1);
    for (size_t k = 0; k < count; ++k) {
        const double cap = group[k]->maxAngularSpeed;
        if (cap < dInfinity && lane(speed2, k) > cap * cap) {
            const double scale = cap / dSqrt(lane(speed2, k));
            for (T& w : m.angular) setLane(w, k, lane(w, k) * scale);
        }
    }
    turn(m, h);
    for (size_t k = 0; k < count; ++k) {
        FreeBodyStep::Body& b = *group[k];
        dQuaternion q;
        for (int j = 0; j < 3; ++j) {
            b.position[j] = lane(m.position[j], k);
            b.linear[j] = lane(m.linear[j], k);
            b.angular[j] = lane(m.angular[j], k);
            b.force[j] = 0;
            b.torque[j] = 0;
        }
        for (int j = 0; j < 4; ++j) q[j] = lane(m.quaternion[j], k);
        // Normalised and made a rotation as the engine's step does, and the geometries told.
        dBodySetQuaternion(b.body, q);
    }
}

// Four bodies at a time, each with gravity, and each with the gyroscopic term or each without;
// with AVX every lane group is one register (and no fused multiply-adds, which would round
// differently).
[[gnu::target_clones("avx", "default")]]
void stepFours(FreeBodyStep::Body* const* group, size_t count, double h, double gravityY, bool gyroscopic) {
    for (size_t first = 0; first < count; first += lanes)
        stepLanes<Double4, lanes>(group + first, std::min(lanes, count - first), h, gravityY, true, gyroscopic);
}

}  // namespace

void FreeBodyStep::step(double h, double gravityY) {
    stepFours(grouped.data(), grouped.size(), h, gravityY, true);
    stepFours(groupedRounds.data(), groupedRounds.size(), h, gravityY, false);
    for (Body* const& b : single) stepLanes<double, 1>(&b, 1, h, gravityY, b->gravity, b->gyroscopic);
}

}  // namespace zelmora
