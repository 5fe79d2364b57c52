// What the software renderer charges a pixel, by what the pixel asks of it: a 1280 x 800 square
// drawn into an off-screen picture with a depth buffer, as the scene's passes draw, under one
// state at a time. The figure is processor time (of all the renderer's threads) a pixel drawn,
// so that a pass's cost can be read off its pixel count: the depth test and its writes, values
// handed on to the pixels, an exponential's arithmetic, a texture fetched blended or nearest,
// blending, the same square cut into small triangles (the cost of the blocks their edges cross
// twice) and a square every pixel of which fails the depth test.
// "Primitive/..." gives what a primitive costs the game's own thread, where the driver shades
// the vertices, sets up and bins each primitive into the renderer's 64-pixel tiles (processor
// time of that thread alone, ns a primitive): triangles by their size in pixels, triangles
// wholly outside the view or facing away, and 6-pixel points as sprites, as the driver's smooth
// points and as two triangles each. Needs a display.
#include <GL/glew.h>
#include <SDL/SDL.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "benchmarkMain.h"
#include "processorTime.h"

namespace zelmora {
namespace {

constexpr int width = 1280, height = 800;

struct Program {
    const char* vertex;
    const char* fragment;
};

const char* const oneValue = "#version 110\nvarying vec3 c;\nvoid main() { gl_Position = gl_Vertex; c = gl_Vertex.xyz * 0.5 + 0.5; }";
const char* const elevenValues =
    "#version 110\nvarying vec3 c; varying vec3 d; varying vec3 e; varying vec2 f;\n"
    "void main() { gl_Position = gl_Vertex; c = gl_Vertex.xyz * 0.5 + 0.5; d = c.yzx; e = c.zxy; f = c.xy; }";
const char* const textured = "#version 110\nvarying vec2 t;\nvoid main() { gl_Position = gl_Vertex; t = gl_Vertex.xy * 0.5 + 0.5; }";

const Program constant{oneValue, "#version 110\nvoid main() { gl_FragColor = vec4(0.3, 0.5, 0.7, 1.0); }"};
const Program interpolated{oneValue, "#version 110\nvarying vec3 c;\nvoid main() { gl_FragColor = vec4(c, 1.0); }"};
const Program manyInterpolated{
    elevenValues,
    "#version 110\nvarying vec3 c; varying vec3 d; varying vec3 e; varying vec2 f;\n"
    "void main() { gl_FragColor = vec4(c + d * e + vec3(f, 0.0), 1.0); }"};
// The sky's own arithmetic: a direction normalised, the horizon band's exponential and the
// sun's disc's.
const Program skyArithmetic{
    elevenValues,
    "#version 110\nvarying vec3 c; varying vec3 d; varying vec3 e; varying vec2 f;\n"
    "void main() { vec3 n = normalize(d); float t = max(dot(n, e), 0.0);\n"
    "  gl_FragColor = vec4(c + vec3(1.0, 0.8, 0.5) * exp(-abs(n.y) * 9.0) * f.x + exp(400.0 * t - 400.0) * f.y, 1.0); }"};
const Program fetched{textured,
                      "#version 110\nuniform sampler2D s; varying vec2 t;\nvoid main() { gl_FragColor = texture2D(s, t); }"};

enum class Shape { square, smallTriangles, hidden };

struct Case {
    const char* name;
    const Program* program;
    bool depthTest, depthWrite, blend;
    GLint filter;
    Shape shape;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"Constant/NoDepth", &constant, false, false, false, GL_NEAREST, Shape::square},
        {"Constant/DepthTest", &constant, true, false, false, GL_NEAREST, Shape::square},
        {"Constant/DepthTestAndWrite", &constant, true, true, false, GL_NEAREST, Shape::square},
        {"Constant/EveryPixelFailsTheDepthTest", &constant, true, true, false, GL_NEAREST, Shape::hidden},
        {"ThreeValues", &interpolated, true, true, false, GL_NEAREST, Shape::square},
        {"ThreeValues/Blended", &interpolated, true, true, true, GL_NEAREST, Shape::square},
        {"ThreeValues/SmallTriangles", &interpolated, true, true, false, GL_NEAREST, Shape::smallTriangles},
        {"ElevenValues", &manyInterpolated, true, true, false, GL_NEAREST, Shape::square},
        {"ElevenValues/SkyArithmetic", &skyArithmetic, true, true, false, GL_NEAREST, Shape::square},
        {"Texture/Nearest", &fetched, true, true, false, GL_NEAREST, Shape::square},
        {"Texture/Blended", &fetched, true, true, false, GL_LINEAR, Shape::square},
    };
    return all;
}

GLuint compiled(const Program& program) {
    const GLuint linked = glCreateProgram();
    for (GLenum kind : {GLenum(GL_VERTEX_SHADER), GLenum(GL_FRAGMENT_SHADER)}) {
        const GLuint shader = glCreateShader(kind);
        const char* source = kind == GL_VERTEX_SHADER ? program.vertex : program.fragment;
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(linked, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(linked);
    GLint ok = 0;
    glGetProgramiv(linked, GL_LINK_STATUS, &ok);
    return ok ? linked : 0;
}

// The window, the off-screen picture with its depth buffer (as the scene's) and a 256-texel
// texture to fetch, made once.
struct Target {
    bool ready = false;
    std::string failure;
    GLuint framebuffer = 0, texture = 0;
};

Target& target() {
    static Target t;
    if (t.ready || !t.failure.empty()) return t;
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || !SDL_SetVideoMode(width, height, 24, SDL_OPENGL)) {
        t.failure = std::string("no display: ") + SDL_GetError();
        return t;
    }
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK || !GLEW_EXT_framebuffer_object) {
        t.failure = "no frame buffer objects";
        return t;
    }
    GLuint picture = 0, depth = 0;
    glGenTextures(1, &picture);
    glBindTexture(GL_TEXTURE_2D, picture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffersEXT(1, &t.framebuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, t.framebuffer);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, picture, 0);
    glGenRenderbuffersEXT(1, &depth);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depth);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depth);
    std::vector<unsigned char> texels(256 * 256 * 4);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<unsigned char>(i * 37);
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    glViewport(0, 0, width, height);
    t.ready = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
    if (!t.ready) t.failure = "the off-screen picture is incomplete";
    return t;
}

// The square, whole or as a grid of 40 by 40 cells (32 by 20 pixels, 3,200 triangles), at
// depth 0.
void drawSquare(Shape shape) {
    const int cells = shape == Shape::smallTriangles ? 40 : 1;
    glBegin(GL_TRIANGLES);
    for (int a = 0; a < cells; ++a)
        for (int b = 0; b < cells; ++b) {
            const float x0 = -1 + 2.0f * static_cast<float>(a) / cells, x1 = -1 + 2.0f * static_cast<float>(a + 1) / cells;
            const float y0 = -1 + 2.0f * static_cast<float>(b) / cells, y1 = -1 + 2.0f * static_cast<float>(b + 1) / cells;
            const float corners[12] = {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1};
            for (int k = 0; k < 12; k += 2) glVertex3f(corners[k], corners[k + 1], 0);
        }
    glEnd();
}

void pixelCost(benchmark::State& state, const Case& c) {
    Target& t = target();
    if (!t.ready) {
        state.SkipWithError(t.failure.c_str());
        return;
    }
    const GLuint program = compiled(*c.program);
    if (!program) {
        state.SkipWithError("the program did not link");
        return;
    }
    glUseProgram(program);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, c.filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, c.filter);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    double processor = 0;
    for (auto _ : state) {
        // A square that fails everywhere meets a depth buffer cleared to the near plane.
        glDepthMask(GL_TRUE);
        glClearDepth(c.shape == Shape::hidden ? 0.0 : 1.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        (c.depthTest ? glEnable : glDisable)(GL_DEPTH_TEST);
        glDepthMask(c.depthWrite ? GL_TRUE : GL_FALSE);
        (c.blend ? glEnable : glDisable)(GL_BLEND);
        glFinish();
        const double before = processorMilliseconds(RUSAGE_SELF);
        drawSquare(c.shape);
        glFinish();
        processor += processorMilliseconds(RUSAGE_SELF) - before;
    }
    glUseProgram(0);
    glDeleteProgram(program);
    glClearDepth(1.0);
    state.counters["processor_ns_a_pixel"] =
        processor * 1e6 / (static_cast<double>(state.iterations()) * width * height);
}

}  // namespace
}  // namespace zelmora

namespace zelmora {
namespace {

enum class Placement { inView, outsideTheView, facingAway };

struct PrimitiveCase {
    const char* name;
    GLenum mode;
    float size;  // a triangle's two short sides, a point's width, in pixels
    Placement placement = Placement::inView;
    bool sprites = false, smooth = false;
};

const std::vector<PrimitiveCase>& primitiveCases() {
    static const std::vector<PrimitiveCase> all = {
        {"Primitive/Triangle4", GL_TRIANGLES, 4},
        {"Primitive/Triangle32", GL_TRIANGLES, 32},
        {"Primitive/Triangle64", GL_TRIANGLES, 64},
        {"Primitive/Triangle200", GL_TRIANGLES, 200},
        {"Primitive/Triangle32/OutsideTheView", GL_TRIANGLES, 32, Placement::outsideTheView},
        {"Primitive/Triangle32/FacingAway", GL_TRIANGLES, 32, Placement::facingAway},
        {"Primitive/Point6/Sprite", GL_POINTS, 6, Placement::inView, true},
        {"Primitive/Point6/Smooth", GL_POINTS, 6, Placement::inView, false, true},
        {"Primitive/Point6/TwoTriangles", GL_TRIANGLES, 6},
    };
    return all;
}

// 4,000 primitives scattered over the picture from a fixed seed: right triangles, wound to face
// the viewer unless told, or a quad's two triangles or points for the points' cases.
std::vector<float> scattered(const PrimitiveCase& c, int count) {
    std::vector<float> v;
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    const float dx = 2 * c.size / width, dy = 2 * c.size / height;
    const bool quads = std::string(c.name).find("TwoTriangles") != std::string::npos;
    for (int i = 0; i < count; ++i) {
        float x = -0.95f + 1.7f * next(), y = -0.95f + 1.7f * next();
        if (c.placement == Placement::outsideTheView) x += 3;
        auto corner = [&](float px, float py) { v.insert(v.end(), {px, py, 0.5f}); };
        if (c.mode == GL_POINTS) {
            corner(x, y);
        } else if (quads) {
            corner(x, y), corner(x + dx, y), corner(x + dx, y + dy);
            corner(x, y), corner(x + dx, y + dy), corner(x, y + dy);
        } else if (c.placement == Placement::facingAway) {
            corner(x, y), corner(x, y + dy), corner(x + dx, y);
        } else {
            corner(x, y), corner(x + dx, y), corner(x, y + dy);
        }
    }
    return v;
}

const Program pointProgram{
    "#version 110\nuniform float size;\nvarying vec3 c;\n"
    "void main() { gl_Position = gl_Vertex; c = gl_Vertex.xyz * 0.5 + 0.5; gl_PointSize = size; }",
    "#version 110\nvarying vec3 c;\nvoid main() { gl_FragColor = vec4(c, 1.0); }"};

void primitiveCost(benchmark::State& state, const PrimitiveCase& c) {
    Target& t = target();
    if (!t.ready) {
        state.SkipWithError(t.failure.c_str());
        return;
    }
    const GLuint program = compiled(pointProgram);
    if (!program) {
        state.SkipWithError("the program did not link");
        return;
    }
    constexpr int count = 4000;
    const std::vector<float> corners = scattered(c, count);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(corners.size() * sizeof(float)), corners.data(), GL_STATIC_DRAW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glUseProgram(program);
    glUniform1f(glGetUniformLocation(program, "size"), c.size);
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
    if (c.sprites) {
        glEnable(GL_POINT_SPRITE);
        glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
    }
    if (c.smooth) glEnable(GL_POINT_SMOOTH);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    double own = 0;
    for (auto _ : state) {
        glClear(GL_DEPTH_BUFFER_BIT);
        glFinish();
        const double before = processorMilliseconds(RUSAGE_THREAD);
        glDrawArrays(c.mode, 0, GLsizei(corners.size() / 3));
        // The renderer's threads rasterise at the finish, while this one waits.
        glFinish();
        own += processorMilliseconds(RUSAGE_THREAD) - before;
    }
    glDisable(GL_CULL_FACE);
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_POINT_SPRITE);
    glDisable(GL_VERTEX_PROGRAM_POINT_SIZE);
    glUseProgram(0);
    glDeleteProgram(program);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
    state.counters["game_thread_ns_a_primitive"] = own * 1e6 / (static_cast<double>(state.iterations()) * count);
}

}  // namespace
}  // namespace zelmora

int main(int argc, char** argv) {
    for (const zelmora::PrimitiveCase& c : zelmora::primitiveCases())
        benchmark::RegisterBenchmark(c.name, [&c](benchmark::State& state) { zelmora::primitiveCost(state, c); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
    for (const zelmora::Case& c : zelmora::cases())
        benchmark::RegisterBenchmark(c.name, [&c](benchmark::State& state) { zelmora::pixelCost(state, c); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
    return zelmora::runBenchmarks(argc, argv);
}
