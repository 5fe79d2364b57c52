#include "framework/shaders.h"

#include <GL/glew.h>

#include <stdexcept>
#include <vector>

#include "framework/camera.h"
#include "framework/log.h"

namespace zelmora {

namespace {

struct ShaderCache {
    std::unordered_map<std::string, std::unique_ptr<Shader>> byName;
    // Programs displaced from a key by a later load stay alive: their users may still hold them.
    std::vector<std::unique_ptr<Shader>> displaced;
};

ShaderCache& shaderCache() {
    static ShaderCache cache;
    return cache;
}

std::string readShaderFile(const std::string& path) {
    bool found = false;
    std::string text = readFile(path, found);
    if (!found) throw std::runtime_error("Could not read shader file " + path);
    return text;
}

std::string infoLog(GLhandleARB object) {
    char log[1000];
    GLsizei length = 0;
    glGetInfoLogARB(object, 999, &length, log);
    return std::string(log, length > 0 ? static_cast<size_t>(length) : 0);
}

GLint objectStatus(GLhandleARB object, GLenum which) {
    GLint status = 0;
    glGetObjectParameterivARB(object, which, &status);
    return status;
}

// One log line as the driver wrote it, without the line ends it usually carries.
std::string asOneLine(std::string log) {
    while (!log.empty() && (log.back() == '\n' || log.back() == '\r')) log.pop_back();
    return log;
}

}  // namespace

CameraColumns cameraColumns(vector position, vector forward, vector up, vector left) {
    CameraColumns c;
    c.c1 = -left;
    c.c2 = up;
    c.c3 = -forward;
    c.c4 = position;
    return c;
}

Shader::Shader(std::string name, std::string vertex, std::string fragment)
    : shaderName(std::move(name)),
      vertexSource(std::move(vertex)),
      fragmentSource(std::move(fragment)) {}

bool Shader::compile() {
    if (program != 0) return linked;
    program = glCreateProgramObjectARB();
    vertexShader = glCreateShaderObjectARB(GL_VERTEX_SHADER_ARB);
    fragmentShader = glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);

    const GLcharARB* vertexText = vertexSource.c_str();
    glShaderSourceARB(vertexShader, 1, &vertexText, nullptr);
    glCompileShaderARB(vertexShader);
    const GLcharARB* fragmentText = fragmentSource.c_str();
    glShaderSourceARB(fragmentShader, 1, &fragmentText, nullptr);
    glCompileShaderARB(fragmentShader);

    glAttachObjectARB(program, vertexShader);
    glAttachObjectARB(program, fragmentShader);
    glLinkProgramARB(program);

    printLine(asOneLine(infoLog(vertexShader)));
    printLine(asOneLine(infoLog(fragmentShader)));
    // The game goes on with a broken program, but says so: otherwise every later use is a
    // silent GL error and a wrong picture.
    const bool vertexOk = objectStatus(vertexShader, GL_OBJECT_COMPILE_STATUS_ARB) != 0;
    const bool fragmentOk = objectStatus(fragmentShader, GL_OBJECT_COMPILE_STATUS_ARB) != 0;
    linked = objectStatus(program, GL_OBJECT_LINK_STATUS_ARB) != 0;
    if (!vertexOk) printLine("Vertex shader " + shaderName + ".vert did not compile");
    if (!fragmentOk) printLine("Fragment shader " + shaderName + ".frag did not compile");
    if (!linked) printLine("Shader " + shaderName + " did not link: " + asOneLine(infoLog(program)));
    vertexSource.clear();
    fragmentSource.clear();
    return linked && vertexOk && fragmentOk;
}

void Shader::use() {
    compile();
    glUseProgramObjectARB(program);
}

int32_t Shader::uniformLocation(const std::string& uniform) {
    auto found = uniformLocations.find(uniform);
    if (found != uniformLocations.end()) return found->second;
    compile();
    const int32_t location = glGetUniformLocationARB(program, uniform.c_str());
    uniformLocations.emplace(uniform, location);
    return location;
}

void Shader::setInt(const std::string& uniform, int value) {
    glUniform1iARB(uniformLocation(uniform), value);
}

void Shader::setFloat(const std::string& uniform, float value) {
    glUniform1fARB(uniformLocation(uniform), value);
}

void Shader::set2f(const std::string& uniform, float a, float b) {
    glUniform2fARB(uniformLocation(uniform), a, b);
}

void Shader::set3f(const std::string& uniform, float a, float b, float c) {
    glUniform3fARB(uniformLocation(uniform), a, b, c);
}

void Shader::setVec3(const std::string& uniform, vector v) { set3f(uniform, v.x, v.y, v.z); }

void Shader::setVec4(const std::string& uniform, vector v, float w) {
    glUniform4fARB(uniformLocation(uniform), v.x, v.y, v.z, w);
}

void Shader::setCameraColumns(const CameraColumns& c) {
    setVec4("c1", c.c1, c.w1);
    setVec4("c2", c.c2, c.w2);
    setVec4("c3", c.c3, c.w3);
    setVec4("c4", c.c4, c.w4);
}

void Shader::setCamera(const Camera& camera) {
    setCameraColumns(cameraColumns(camera.position, camera.forward, camera.up, camera.left));
}

void Shader::release() {
    if (program == 0) return;
    glDeleteObjectARB(vertexShader);
    glDeleteObjectARB(fragmentShader);
    glDeleteObjectARB(program);
    program = vertexShader = fragmentShader = 0;
    uniformLocations.clear();
}

Shader* loadShader(const std::string& name, const std::string& key) {
    printLine("Loading shader " + name + "...");
    ShaderCache& cache = shaderCache();
    if (auto found = cache.byName.find(name); found != cache.byName.end()) {
        printLine("Already loaded");
        return found->second.get();
    }
    std::string vertex = readShaderFile("shaders/" + name + ".vert");
    std::string fragment = readShaderFile("shaders/" + name + ".frag");
    auto shader = std::make_unique<Shader>(name, std::move(vertex), std::move(fragment));
    Shader* result = shader.get();
    auto& slot = cache.byName[key.empty() ? name : key];
    if (slot) cache.displaced.push_back(std::move(slot));
    slot = std::move(shader);
    return result;
}

Shader* getShader(const std::string& name) {
    ShaderCache& cache = shaderCache();
    if (auto found = cache.byName.find(name); found != cache.byName.end()) {
        return found->second.get();
    }
    return loadShader(name, "");
}

void useNoShader() {
    // Also safe before the entry points are loaded, with no program to leave.
    if (glUseProgramObjectARB) glUseProgramObjectARB(0);
}

void shutdownShaders() {
    ShaderCache& cache = shaderCache();
    for (auto& [name, shader] : cache.byName) shader->release();
    for (auto& shader : cache.displaced) shader->release();
    cache.byName.clear();
    cache.displaced.clear();
}

}  // namespace zelmora
