// The shader programs of the data tree compile and link under the machine's GL, and each
// declares, with the type its setter uses, every uniform the game sets on it: a uniform that
// is missing or of another type is silently ignored by the GL and the picture goes wrong.
#include <GL/glew.h>
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/testing.h"

namespace zelmora {
namespace {

struct Uniform {
    const char* name;
    GLenum type;
};

const std::vector<Uniform> camera = {
    {"c1", GL_FLOAT_VEC4_ARB}, {"c2", GL_FLOAT_VEC4_ARB}, {"c3", GL_FLOAT_VEC4_ARB}, {"c4", GL_FLOAT_VEC4_ARB}};
const std::vector<Uniform> cloudFog = {{"cfog_distance", GL_FLOAT},
                                       {"cfog_factor", GL_FLOAT},
                                       {"cfog_low_factor", GL_FLOAT},
                                       {"cfog_colour", GL_FLOAT_VEC3_ARB}};

std::vector<Uniform> join(std::initializer_list<std::vector<Uniform>> lists) {
    std::vector<Uniform> all;
    for (const auto& l : lists) all.insert(all.end(), l.begin(), l.end());
    return all;
}

const std::map<std::string, std::vector<Uniform>>& programs() {
    static const std::map<std::string, std::vector<Uniform>> table = {
        {"island", join({camera, cloudFog, {{"auto_texture", GL_INT}}})},
        {"aircraft", join({camera, cloudFog,
                           {{"tint", GL_FLOAT_VEC3_ARB}, {"alpha", GL_FLOAT}, {"explosion_distance", GL_FLOAT}}})},
        {"post", {{"s_max", GL_FLOAT}, {"t_max", GL_FLOAT}, {"aspect_ratio", GL_FLOAT},
                  {"vertical_fov", GL_FLOAT}, {"texture_centre", GL_FLOAT_VEC2_ARB},
                  {"texture_scale", GL_FLOAT_VEC2_ARB}, {"tunnel_vision", GL_FLOAT}}},
        {"sky", join({camera, cloudFog,
                      {{"gradient_above_horizon", GL_FLOAT}, {"gradient_below_horizon", GL_FLOAT},
                       {"observer_position", GL_FLOAT_VEC3_ARB}}})},
        {"cloud", join({camera, cloudFog, {{"sky_size", GL_FLOAT}}})},
        {"effect", join({camera, cloudFog,
                         {{"alpha_scale", GL_FLOAT}, {"pixels_per_degree", GL_FLOAT},
                          {"setup_for_particles", GL_INT}}})},
        {"effect_ps", join({camera, cloudFog,
                            {{"alpha_scale", GL_FLOAT}, {"pixels_per_degree", GL_FLOAT},
                             {"setup_for_particles", GL_INT}}})},
        {"speckles", camera},
        {"speckles_ps", camera},
        {"picture", {}},
    };
    return table;
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string infoLog(GLhandleARB object) {
    char log[4096] = {};
    glGetInfoLogARB(object, sizeof log - 1, nullptr, log);
    return log;
}

class ShaderData : public ::testing::Test {
protected:
    // Opened per test, not per suite: a failed suite set-up only skips its tests, and a
    // machine without a display must not pass this check unseen.
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        ASSERT_NE(SDL_SetVideoMode(64, 64, 24, SDL_OPENGL), nullptr) << SDL_GetError();
        ASSERT_EQ(glewInit(), GLEW_OK);
    }
    void TearDown() override { SDL_Quit(); }

    GLhandleARB compile(GLenum kind, const std::string& path) {
        const std::string source = readText(path);
        EXPECT_FALSE(source.empty()) << path;
        GLhandleARB shader = glCreateShaderObjectARB(kind);
        const char* text = source.c_str();
        glShaderSourceARB(shader, 1, &text, nullptr);
        glCompileShaderARB(shader);
        GLint ok = 0;
        glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &ok);
        EXPECT_TRUE(ok) << path << ":\n" << infoLog(shader);
        return shader;
    }
};

TEST_F(ShaderData, EveryProgramLinksWithTheUniformsTheGameSets) {
    for (const auto& [name, uniforms] : programs()) {
        SCOPED_TRACE(name);
        const std::string base = (testing::runDir() / "shaders" / name).string();
        GLhandleARB program = glCreateProgramObjectARB();
        glAttachObjectARB(program, compile(GL_VERTEX_SHADER_ARB, base + ".vert"));
        glAttachObjectARB(program, compile(GL_FRAGMENT_SHADER_ARB, base + ".frag"));
        glLinkProgramARB(program);
        GLint linked = 0;
        glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &linked);
        ASSERT_TRUE(linked) << infoLog(program);

        GLint count = 0;
        glGetObjectParameterivARB(program, GL_OBJECT_ACTIVE_UNIFORMS_ARB, &count);
        std::map<std::string, GLenum> active;
        for (GLint i = 0; i < count; ++i) {
            char uniformName[256];
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniformARB(program, i, sizeof uniformName, nullptr, &size, &type, uniformName);
            active[uniformName] = type;
        }
        for (const Uniform& u : uniforms) {
            auto it = active.find(u.name);
            ASSERT_NE(it, active.end()) << "uniform " << u.name << " is missing or unused";
            EXPECT_EQ(it->second, u.type) << "uniform " << u.name << " has another type";
        }
        glDeleteObjectARB(program);
    }
}

TEST_F(ShaderData, PointProgramsSetThePointSize) {
    // The window set-up lets vertex shaders size points; one that does not leaves it undefined.
    for (const char* name : {"effect", "effect_ps", "speckles", "speckles_ps"}) {
        const std::string text = readText((testing::runDir() / "shaders" / name).string() + ".vert");
        EXPECT_NE(text.find("gl_PointSize"), std::string::npos) << name;
    }
}

// The aircraft are drawn without blending, which only gives their picture if the program's
// every pixel is opaque; the see-through parts (a propeller disc, an aircraft blowing apart)
// drop pixels instead. So over the same background, blended and unblended must match.
TEST_F(ShaderData, TheAircraftProgramLooksTheSameUnblended) {
    const std::string base = (testing::runDir() / "shaders" / "aircraft").string();
    GLhandleARB program = glCreateProgramObjectARB();
    glAttachObjectARB(program, compile(GL_VERTEX_SHADER_ARB, base + ".vert"));
    glAttachObjectARB(program, compile(GL_FRAGMENT_SHADER_ARB, base + ".frag"));
    glLinkProgramARB(program);
    glUseProgramObjectARB(program);
    const float frame[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const char* frameNames[4] = {"c1", "c2", "c3", "c4"};
    for (int i = 0; i < 4; ++i) glUniform4fvARB(glGetUniformLocationARB(program, frameNames[i]), 1, frame[i]);
    glUniform3fARB(glGetUniformLocationARB(program, "tint"), 1, 1, 1);
    glUniform1fARB(glGetUniformLocationARB(program, "alpha"), 1);
    glUniform1fARB(glGetUniformLocationARB(program, "cfog_distance"), 1000);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (float alpha : {1.0f, 0.5f, 0.1f}) {
        SCOPED_TRACE(alpha);
        std::vector<unsigned char> pictures[2];
        for (bool blended : {true, false}) {
            glClearColor(1, 0, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            blended ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
            glBegin(GL_QUADS);
            glColor4f(0.2f, 0.8f, 0.4f, alpha);
            glNormal3f(0, 0, 1);
            glVertex3f(-0.8f, -0.8f, -0.5f);
            glVertex3f(0.8f, -0.8f, -0.5f);
            glVertex3f(0.8f, 0.8f, -0.5f);
            glVertex3f(-0.8f, 0.8f, -0.5f);
            glEnd();
            std::vector<unsigned char>& picture = pictures[blended];
            picture.resize(64 * 64 * 3);
            glReadPixels(0, 0, 64, 64, GL_RGB, GL_UNSIGNED_BYTE, picture.data());
        }
        // The quad must have left its mark, or the comparison would hold of nothing.
        size_t painted = 0;
        for (size_t i = 0; i < pictures[0].size(); i += 3)
            painted += !(pictures[0][i] == 255 && pictures[0][i + 1] == 0 && pictures[0][i + 2] == 255);
        EXPECT_GT(painted, 64u * 64u * alpha / 4);
        EXPECT_TRUE(pictures[0] == pictures[1]);
    }
    glUseProgramObjectARB(0);
    glDeleteObjectARB(program);
}

}  // namespace
}  // namespace zelmora
