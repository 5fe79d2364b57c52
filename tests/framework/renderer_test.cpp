/*
 * Checks the matrix that places an entity's model in the world, and the state of a freshly made
 * renderer, all without a GL context. Entities are handed over to the registry, which returns a
 * plain pointer for the test to use. The matrix is 16 floats stored column by column: three axes,
 * then the translation.
 */
#include "framework/renderer.h"

#include <gtest/gtest.h>

#include "framework/world_fixture.h"

namespace zelmora {
namespace {

using testing::expectNear;
using testing::WorldTest;

// Column 3 is elements 12 to 14. The fourth element of a column is left out, so the test checks
// m[3] and m[15] directly.
vector column(const std::array<float, 16>& m, int c) { return {m[size_t(c * 4)], m[size_t(c * 4 + 1)], m[size_t(c * 4 + 2)]}; }

TEST_F(WorldTest, EntityTransformAtTheOriginIsTheIdentity) {
    Entity* e = Entity::registerEntity(std::make_unique<Entity>());
    const std::array<float, 16> m = entityTransform(*e);
    // The diagonal is elements 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[size_t(i)], i % 5 == 0 ? 1.0f : 0.0f) << i;
}

TEST_F(WorldTest, EntityTransformPlacesTheModelOriginAndTurnsWithTheBody) {
    Entity* e = Entity::registerEntity(std::make_unique<Entity>());
    // Not zero, so that a translation shifted by the offset would miss (3, 4, 5).
    e->centreOffset = {0, 0.5f, 0};
    e->setOrientation({1, 0, 0}, {0, 1, 0});  // yawed a quarter turn to the right
    e->setPosition({3, 4, 5});
    const std::array<float, 16> m = entityTransform(*e);
    expectNear(column(m, 0), e->localToWorldDir({1, 0, 0}));
    expectNear(column(m, 1), e->localToWorldDir({0, 1, 0}));
    expectNear(column(m, 2), e->localToWorldDir({0, 0, 1}));
    expectNear(column(m, 3), e->position());
    expectNear(column(m, 3), {3, 4, 5});
    EXPECT_FLOAT_EQ(m[3], 0);
    EXPECT_FLOAT_EQ(m[15], 1);
}

TEST_F(WorldTest, RendererDefaults) {
    Entity* e = Entity::registerEntity(std::make_unique<Entity>());
    e->renderer = std::make_unique<Renderer>(*e);
    const Renderer& r = *e->renderer;
    EXPECT_EQ(&r.owner, e);
    EXPECT_EQ(r.mesh, nullptr);
    EXPECT_FLOAT_EQ(r.cameraDistance, 100);
    EXPECT_EQ(r.partName, "");
    EXPECT_TRUE(r.visible);
    EXPECT_EQ(r.tint, vector(1, 1, 1));
    e->renderer->render();  // no mesh: draws nothing, needs no GL
}

}  // namespace
}  // namespace zelmora
