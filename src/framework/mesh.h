// Wavefront meshes: every solid shape of the game, read from "meshes/<name>.obj" and its ".mtl",
// flattened into per-corner arrays, divided into named parts and handed to ODE as triangle
// meshes. Parsing needs no GL context; the view compiles every part of a loaded mesh before its
// next frame (a part first drawn late in a flight, such as a propeller's blades, would otherwise
// fill its buffers then), and once every part has its buffers the per-corner arrays are given
// back (the buffers hold copies).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/utils.h"

struct dxTriMeshData;

namespace zelmora {

// ODE reads `positions` as packed float triples with a 12-byte stride.
static_assert(sizeof(vector) == 12 && alignof(vector) == 4);

struct Material {
    float shininess = nan32;
    float diffuse[3] = {nan32, nan32, nan32};
};

class Mesh {
public:
    // A run of consecutive triangles of its mesh, drawn from a buffer of its distinct corners
    // and one of the triangles' indices into it.
    class Submesh {
    public:
        Submesh(Mesh& mesh, int32_t firstTriangle) : firstTriangle(firstTriangle), mesh(mesh) {}
        // Builds (or refills, under the same names) the buffers; needs a GL context. Once the
        // mesh has given its arrays back there is nothing to build from, and existing buffers
        // are kept as they are.
        void compile();
        void draw();
        // Only the triangles that face a viewer at `eye`, a point in the part's own frame, or
        // lie within a hair of edge-on to it: the renderer would shade the corners of the
        // others and then turn them away. `mirrored` when the frame turns the winding over.
        // Gives the number of triangles handed to the driver.
        int32_t drawFacing(vector eye, bool mirrored);
        // Deletes the buffers (shut-down only, with the context still current); a later draw
        // would compile them afresh.
        void release();

        int32_t firstTriangle;
        int32_t triangleCount = 0;
        // Buffer names; the distinct corners, each stored once.
        uint32_t vertexBuffer = 0;
        uint32_t indexBuffer = 0;
        int32_t vertexCount = 0;
        bool shortIndices = true;
        bool compiled = false;
        // A copy of the triangles' corner indices (in the narrow or the wide list), and each
        // triangle's plane: unit normal and offset, none for a triangle without area.
        std::vector<uint16_t> shortCorners;
        std::vector<uint32_t> longCorners;
        std::vector<std::array<float, 4>> facePlanes;
        // The farthest corner from the part's origin.
        float radius = 0;
        Mesh& mesh;
    };

    // Reads the materials of `name`, then parses `objText`. Touches neither GL nor ODE.
    Mesh(const std::string& name, const std::string& objText);
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Every part in file order for the empty name, else the named part; unknown names draw
    // nothing. Leaves the vertex, normal and colour arrays disabled. Gives the number of
    // triangles handed to the driver.
    int32_t drawPart(const std::string& partName);
    // The same, handing only the triangles that face the eye of the current modelview matrix;
    // for passes that cull back faces and whose program keeps every corner where the mesh has
    // it. Falls back to every triangle where the matrix cannot be inverted.
    int32_t drawFacingPart(const std::string& partName);
    // The same from the arrays, without the buffers; the empty name draws the whole mesh.
    // Draws nothing once the arrays are given back.
    void drawPartDirect(const std::string& partName);
    // Compiles every part that has no buffers yet; needs a GL context.
    void compileParts();
    // True once every part has its buffers and the per-corner arrays are freed.
    [[nodiscard]] bool drawingArraysReleased() const { return arraysReleased; }
    // ODE triangle-mesh data of the part "main", or of the whole mesh when there is no such
    // part; none when that holds no triangle. The caller owns the data and destroys it after
    // its geometry (dGeomTriMeshDataDestroy); it points into this mesh, which must outlive it.
    [[nodiscard]] dxTriMeshData* makeTriMeshData() const;
    // The same data made once, at the first call, and kept by the mesh until it goes: every
    // geometry of this mesh (each aircraft of a type, each island of a shape) tests against one
    // collision tree instead of building its own. None when there are no triangles. The
    // geometries on it must be gone before the mesh.
    [[nodiscard]] dxTriMeshData* sharedTriMeshData() const;
    // The triangles `makeTriMeshData` hands to ODE: first triangle and count.
    [[nodiscard]] std::pair<int32_t, int32_t> collisionRange() const;
    // The degenerate-triangle warning for the triangle starting at that float.
    void checkTriangle(int32_t firstFloat) const;
    void loadMaterials(const std::string& name);

    [[nodiscard]] Submesh* part(const std::string& partName) const;
    [[nodiscard]] const std::string& meshName() const { return name; }

    // The "v" list, also what collisions are made of; the "vn" list, until the corners are listed.
    std::vector<vector> positions;
    std::vector<vector> normals;
    // Three corners a triangle, until every part has its buffers.
    std::vector<float> triangleVertices;
    std::vector<float> triangleNormals;
    std::vector<float> triangleColours;
    // Indices into `positions`, three a triangle, kept for collisions.
    std::vector<int32_t> triangleIndices;
    int32_t positionCount = 0;
    int32_t normalCount = 0;
    int32_t triangleCount = 0;
    int32_t cornerCount = 0;
    std::unordered_map<std::string, Material> materials;
    std::unordered_map<std::string, std::unique_ptr<Submesh>> parts;
    // The parts in the order their "o" lines came, so that a whole-mesh draw is repeatable
    // (translucent parts blend in a fixed order).
    std::vector<Submesh*> partOrder;

private:
    struct Line;
    void countLine(const Line& line);
    void buildLine(const Line& line);
    void addFace(const Line& line);
    void addTriangle(const int32_t (&p)[3], const int32_t (&n)[3]);
    void warn(const Line& line, const std::string& what) const;
    void drawArrays(int32_t first, int32_t count) const;
    void releaseArraysOnceListed();

    std::string name;
    Material current;
    std::string currentPart;
    bool warnedUnsetColour = false;
    bool arraysReleased = false;
    struct TriMeshDataDeleter {
        void operator()(dxTriMeshData* data) const;
    };
    mutable std::unique_ptr<dxTriMeshData, TriMeshDataDeleter> sharedCollision;
    mutable bool sharedCollisionMade = false;
};

// The cached mesh of that name, loading it on a miss; none when it cannot be loaded (failures
// are not cached, so every later request tries again).
Mesh* getMesh(const std::string& name);
// Compiles every part of each mesh loaded since the last call (cheap when none was); needs a GL
// context.
void compileLoadedMeshes();
// Deletes every cached mesh's buffers and empties the cache: the shut-down's, with the
// context still current and after every geometry built on a mesh is gone.
void shutdownMeshes();
// Prints "Loading mesh <name>" and reads "meshes/<name>.obj"; none when the file is missing.
std::unique_ptr<Mesh> loadMesh(const std::string& name);

}  // namespace zelmora
