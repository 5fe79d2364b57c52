#include "framework/shaders.h"

#include <gtest/gtest.h>

#include "support/testing.h"

namespace zelmora {
namespace {

class ShaderFiles : public ::testing::Test {
protected:
    void TearDown() override { shutdownShaders(); }
    void writeProgram(const std::string& name) {
        dir.write("shaders/" + name + ".vert", "#version 110\nvoid main() { gl_Position = ftransform(); }\n");
        dir.write("shaders/" + name + ".frag", "#version 110\nvoid main() { gl_FragColor = vec4(1.0); }\n");
    }
    testing::TempDir dir;
};

TEST_F(ShaderFiles, AProgramIsReadOnceAndNotCompiledBeforeItsFirstUse) {
    writeProgram("island");
    testing::CaptureStdout out;
    Shader* first = getShader("island");
    Shader* second = getShader("island");
    EXPECT_EQ(out.take(), "Loading shader island...\r\n");
    EXPECT_EQ(first, second);
    EXPECT_FALSE(first->compiled());
}

TEST_F(ShaderFiles, LoadingACachedNameSaysSoAndReadsNoFile) {
    writeProgram("sky");
    testing::CaptureStdout out;
    Shader* first = getShader("sky");
    std::filesystem::remove_all(dir.path() / "shaders");
    Shader* again = loadShader("sky", "");
    EXPECT_EQ(out.take(), "Loading shader sky...\r\nLoading shader sky...\r\nAlready loaded\r\n");
    EXPECT_EQ(first, again);
}

TEST_F(ShaderFiles, APointSpriteVariantIsCachedUnderTheNameItReplaces) {
    writeProgram("effect");
    writeProgram("effect_ps");
    testing::CaptureStdout out;
    Shader* plain = getShader("effect");
    Shader* variant = loadShader("effect_ps", "effect");
    out.take();
    EXPECT_EQ(getShader("effect"), variant);
    EXPECT_EQ(variant->name(), "effect_ps");
    // The program it displaced stays alive for whoever still holds it.
    EXPECT_EQ(plain->name(), "effect");
}

TEST_F(ShaderFiles, AMissingSourceIsAnErrorAfterTheLoadingLine) {
    dir.write("shaders/half.vert", "#version 110\nvoid main() { gl_Position = ftransform(); }\n");
    testing::CaptureStdout out;
    EXPECT_THROW(getShader("half"), std::runtime_error);
    const std::string log = out.take();
    EXPECT_EQ(log.find("Loading shader half...\r\n"), 0u) << log;
    EXPECT_NE(log.find("shaders/half.frag"), std::string::npos) << log;
    EXPECT_THROW(getShader("half"), std::runtime_error) << "a failure is not cached";
}

TEST(CameraColumns, AreTheCameraToWorldColumnsInTheGlEyeFrame) {
    const CameraColumns c = cameraColumns({1, 2, 3}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0});
    EXPECT_EQ(c.c1, vector(1, 0, 0)) << "eye x is minus left";
    EXPECT_EQ(c.c2, vector(0, 1, 0));
    EXPECT_EQ(c.c3, vector(0, 0, 1)) << "eye z is minus forward";
    EXPECT_EQ(c.c4, vector(1, 2, 3));
    EXPECT_EQ(c.w1, 0.0f);
    EXPECT_EQ(c.w2, 0.0f);
    EXPECT_EQ(c.w3, 0.0f);
    EXPECT_EQ(c.w4, 1.0f);
}

}  // namespace
}  // namespace zelmora
