// A physics world published as the program's one world for the length of a test.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "framework/entity.h"
#include "framework/globals.h"
#include "framework/log.h"
#include "framework/physics.h"

namespace zelmora::testing {

inline void expectNear(vector got, vector want, float tolerance = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, tolerance) << toString(got) << " vs " << toString(want);
    EXPECT_NEAR(got.y, want.y, tolerance) << toString(got) << " vs " << toString(want);
    EXPECT_NEAR(got.z, want.z, tolerance) << toString(got) << " vs " << toString(want);
}

// ODE's row-major 3x4 rotation, copied so that two can be compared.
inline std::array<double, 12> rotationCopy(const double* r) {
    std::array<double, 12> out{};
    for (size_t i = 0; i < out.size(); ++i) out[i] = r[i];
    return out;
}

// Attaches g to e's body with e as its owner and the given category and collide numbers.
inline std::unique_ptr<Geom> ownedGeom(Entity& e, std::unique_ptr<Geom> g, std::initializer_list<int> categories,
                                       std::initializer_list<int> collides) {
    g->setBody(e.body);
    g->setEntity(&e);
    for (int n : categories) g->addCategory(n);
    for (int n : collides) g->addCollides(n);
    return g;
}

// A random vector whose X and Z are scaled by powers of ten from 1e-3 to 1e3, so that the terms
// of a product with it often cancel and a rounding in another order than the engine's shows.
inline vector wildlyScaled(RandomGenerator& dice, float scale) {
    vector v = dice.randomVector() * scale;
    v.x *= std::pow(10.0f, static_cast<float>(dice.randomInt(7)) - 3.0f);
    v.z *= std::pow(10.0f, static_cast<float>(dice.randomInt(7)) - 3.0f);
    return v;
}

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<PhysicsWorld>(0.01f);
        Globals::physics = world.get();
    }
    // Shutting the world down removes every entity the test registered.
    void TearDown() override { world.reset(); }

    std::unique_ptr<PhysicsWorld> world;
};

}  // namespace zelmora::testing
