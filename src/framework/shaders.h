// GLSL programs from "shaders/" name ".vert" and ".frag", cached by name for the whole run, with
// a per-program cache of uniform locations. The sources are read at the first request (a missing
// file is an error that ends the program); they are compiled and linked at the first use, so a
// program can be asked for before a context exists.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "framework/utils.h"

namespace zelmora {

class Camera;

// The four vec4 uniforms "c1" to "c4" that setCamera writes: the columns of the
// camera-to-world transform in the usual GL eye frame (x right, y up, z backwards, then the eye).
struct CameraColumns {
    vector c1, c2, c3, c4;
    float w1 = 0, w2 = 0, w3 = 0, w4 = 1;
};
CameraColumns cameraColumns(vector position, vector forward, vector up, vector left);

class Shader {
public:
    Shader(std::string name, std::string vertexSource, std::string fragmentSource);
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;
    ~Shader() = default;  // GL objects are deleted by shutdownShaders, never here

    // Makes the program current (compiling it first if it is new).
    void use();
    // The setters act on this program's uniforms; call `use` first, as the GL requires.
    void setInt(const std::string& uniform, int value);
    void setFloat(const std::string& uniform, float value);
    void set2f(const std::string& uniform, float a, float b);
    void set3f(const std::string& uniform, float a, float b, float c);
    void setVec3(const std::string& uniform, vector v);
    void setVec4(const std::string& uniform, vector v, float w);
    // The camera's frame as "c1" to "c4" (see CameraColumns).
    void setCamera(const Camera& camera);
    void setCameraColumns(const CameraColumns& columns);

    // The location of a uniform, asked of the GL once per name; −1 (cached too) for a name the
    // program does not have, which the GL then ignores.
    int32_t uniformLocation(const std::string& uniform);
    // Compiles and links now if not done yet; true when both shaders compiled and it linked.
    bool compile();
    [[nodiscard]] bool compiled() const { return program != 0; }
    [[nodiscard]] const std::string& name() const { return shaderName; }
    // Deletes the GL objects (shut-down only, with the context still current).
    void release();

    uint32_t program = 0;
    uint32_t vertexShader = 0;
    uint32_t fragmentShader = 0;
    std::unordered_map<std::string, int32_t> uniformLocations;

private:
    std::string shaderName;
    std::string vertexSource;
    std::string fragmentSource;
    bool linked = false;
};

// The cached program of that name; loads it on a miss.
Shader* getShader(const std::string& name);
// Reads "shaders/" name ".vert" and ".frag" into a new program cached under `key` (under the
// name when the key is empty). A name already cached prints "Already loaded" and returns it.
// Throws std::runtime_error when a file cannot be read.
Shader* loadShader(const std::string& name, const std::string& key);
// Back to fixed-function drawing.
void useNoShader();

// Empties the cache and deletes the GL objects; call before the context goes.
void shutdownShaders();

}  // namespace zelmora
