#include <GL/glew.h>
#include <gtest/gtest.h>

#include "framework/camera.h"
#include "framework/shaders.h"
#include "support/testWindow.h"
#include "support/testing.h"

namespace zelmora {
namespace {

const char* flatVertex =
    "#version 110\n"
    "uniform vec4 c1;\nuniform vec4 c2;\nuniform vec4 c3;\nuniform vec4 c4;\n"
    "varying vec4 shade;\n"
    "void main() {\n"
    "  shade = 0.001 * (c1 + c2 + c3 + c4);\n"
    "  gl_Position = ftransform();\n"
    "}\n";
const char* flatFragment =
    "#version 110\n"
    "uniform vec4 colour;\nuniform float gain;\n"
    "varying vec4 shade;\n"
    "void main() { gl_FragColor = colour * gain + shade * 0.0001; }\n";

class ShaderWindow : public ::testing::Test {
protected:
    void SetUp() override {
        testing::openTestWindow();
        testing::clearTestWindow();
        dir.write("shaders/flat.vert", flatVertex);
        dir.write("shaders/flat.frag", flatFragment);
    }
    void TearDown() override {
        useNoShader();
        shutdownShaders();
    }
    static void square(float x, float y, float size) {
        glBegin(GL_QUADS);
        glVertex2f(x, y);
        glVertex2f(x + size, y);
        glVertex2f(x + size, y + size);
        glVertex2f(x, y + size);
        glEnd();
    }
    testing::TempDir dir;
};

TEST_F(ShaderWindow, AProgramFromFilesDrawsWithItsUniforms) {
    testing::CaptureStdout out;
    Shader* shader = getShader("flat");
    shader->use();
    shader->setVec4("colour", {0, 1, 0}, 1);
    shader->setFloat("gain", 1);
    square(100, 100, 50);
    useNoShader();
    const std::string log = out.take();
    EXPECT_EQ(log.find("Loading shader flat...\r\n"), 0u) << log;
    EXPECT_EQ(log.find("did not"), std::string::npos) << log;
    const auto inside = testing::readPixel(125, 125);
    EXPECT_LT(inside[0], 8);
    EXPECT_GT(inside[1], 247);
    EXPECT_LT(inside[2], 8);
    EXPECT_EQ(testing::readPixel(90, 125)[1], 0);
    EXPECT_EQ(testing::takeGlError(), 0u);
}

TEST_F(ShaderWindow, EachUniformLocationIsAskedForOnceAndUnknownNamesAreHarmless) {
    testing::CaptureStdout out;
    Shader* shader = getShader("flat");
    shader->use();
    shader->setFloat("gain", 0.5f);
    shader->setFloat("gain", 1.0f);
    shader->setFloat("nothing", 3.0f);
    shader->setFloat("nothing", 4.0f);
    out.take();
    EXPECT_EQ(shader->uniformLocations.size(), 2u);
    EXPECT_GE(shader->uniformLocations.at("gain"), 0);
    EXPECT_EQ(shader->uniformLocations.at("nothing"), -1);
    EXPECT_EQ(testing::takeGlError(), 0u);
    GLfloat gain = 0;
    glGetUniformfvARB(shader->program, shader->uniformLocations.at("gain"), &gain);
    EXPECT_EQ(gain, 1.0f);
}

TEST_F(ShaderWindow, SetCameraWritesTheFourColumns) {
    testing::CaptureStdout out;
    Shader* shader = getShader("flat");
    shader->use();
    Camera camera;
    camera.position = {10, 20, 30};
    camera.forward = {0, 0, 1};
    camera.up = {0, 1, 0};
    camera.left = {1, 0, 0};
    shader->setCamera(camera);
    out.take();
    auto read = [&](const char* name) {
        std::array<GLfloat, 4> v{};
        glGetUniformfvARB(shader->program, shader->uniformLocation(name), v.data());
        return v;
    };
    EXPECT_EQ(read("c1"), (std::array<GLfloat, 4>{-1, 0, 0, 0}));
    EXPECT_EQ(read("c2"), (std::array<GLfloat, 4>{0, 1, 0, 0}));
    EXPECT_EQ(read("c3"), (std::array<GLfloat, 4>{0, 0, -1, 0}));
    EXPECT_EQ(read("c4"), (std::array<GLfloat, 4>{10, 20, 30, 1}));
}

TEST_F(ShaderWindow, AProgramThatDoesNotCompileIsReportedAndTheGameGoesOn) {
    dir.write("shaders/broken.vert", "#version 110\nvoid main() { gl_Position = ftransform() }\n");
    dir.write("shaders/broken.frag", "#version 110\nvoid main() { gl_FragColor = vec4(1.0); }\n");
    testing::CaptureStdout out;
    Shader* shader = getShader("broken");
    shader->use();
    shader->setFloat("gain", 1);
    square(10, 10, 10);
    useNoShader();
    const std::string log = out.take();
    EXPECT_NE(log.find("Vertex shader broken.vert did not compile"), std::string::npos) << log;
    EXPECT_NE(log.find("Shader broken did not link"), std::string::npos) << log;
    EXPECT_EQ(log.find("Fragment shader broken.frag did not compile"), std::string::npos) << log;
    testing::takeGlError();
}

}  // namespace
}  // namespace zelmora
