#include "framework/screen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelmora {
namespace {

TEST(Screen, NeverSetIsEmpty) {
    Screen s;
    EXPECT_EQ(s.width, 0);
    EXPECT_EQ(s.height, 0);
    EXPECT_TRUE(std::isnan(s.aspect));
    EXPECT_TRUE(std::isnan(s.wideness));
}

TEST(Screen, SetComputesAspectAndWideness) {
    struct Case {
        int32_t width, height;
        float aspect, expectedAspect, expectedWideness;
    };
    const Case cases[] = {
        {800, 500, 0.0f, 1.6f, 1.0f},
        {640, 480, 0.0f, 4.0f / 3.0f, 0.0f},
        {1024, 768, 0.0f, 4.0f / 3.0f, 0.0f},
        {640, 400, 22.0f / 15.0f, 22.0f / 15.0f, 0.5f},
        {1920, 1080, 0.0f, 16.0f / 9.0f, 1.0f},
        {500, 500, 0.0f, 1.0f, 0.0f},
        {640, 400, 1.25f, 1.25f, 0.0f},
    };
    for (const Case& c : cases) {
        Screen s;
        s.set(c.width, c.height, c.aspect);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_NEAR(s.aspect, c.expectedAspect, 1e-6) << c.width << "x" << c.height;
        EXPECT_NEAR(s.wideness, c.expectedWideness, 1e-6) << c.width << "x" << c.height;
    }
}

}  // namespace
}  // namespace zelmora
