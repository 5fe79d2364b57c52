// A terrain surface from a grey image: one vertex per pixel on a staggered, jittered grid, two
// triangles per cell, a display list for drawing (made on the first draw) and height look-ups
// that need no GL at all.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "framework/utils.h"

struct SDL_Surface;

namespace zelmora {

struct Triangle {
    int32_t a, b, c;
};

class HeightMap {
public:
    // Builds the surface from "graphics/" + image, centred on the origin. An image that cannot
    // be read gives an empty surface: nothing is drawn and every height is −10000.
    HeightMap(const std::string& image, float sizeZ, float sizeX, float heightScale);
    // The same from the red values of an image, column-major as the vertices (i × rows + j).
    HeightMap(const std::vector<uint8_t>& reds, int32_t columns, int32_t rows, float sizeZ,
              float sizeX, float heightScale);

    static constexpr float offSurface = -10000.0f;

    [[nodiscard]] static bool isEven(int i) { return i % 2 == 0; }
    // The triangles that have vertex n as a corner, in the order they were made.
    [[nodiscard]] std::span<const Triangle> trianglesAt(int n) const;
    // The grid vertex nearest to p before the jitter (no bounds test); −1 for a non-finite p.
    [[nodiscard]] int cellIndex(vector p) const;
    [[nodiscard]] float heightInTriangle(const Triangle& t, vector p, bool& inside) const;
    // The surface height under p, or offSurface when p is off the surface.
    [[nodiscard]] float heightAt(vector p) const;
    void compile();
    void draw();
    // Frees the corner and normal arrays once whatever draws the surface has made its own copy
    // (the cloud sea's display lists); heights are still looked up, and a later compile draws
    // nothing.
    void releaseDrawingArrays();

    std::vector<vector> vertices;
    std::vector<float> triangleVertices;  // 9 per triangle
    std::vector<float> triangleNormals;   // the triangle's normal three times
    float sizeZ, sizeX;
    int32_t columns = 0, rows = 0;
    int32_t cornerCount = 0;
    int32_t triangleCount = 0;
    uint32_t displayList = 0;
    bool compiled = false;

private:
    // Every vertex's triangles in one array, vertex by vertex: a vector per vertex would cost
    // more in allocation overhead than the triangles themselves.
    void indexTrianglesByVertex();
    void addTriangle(int a, int b, int c);
    void build(const std::vector<uint8_t>& reds, float heightScale);
    [[nodiscard]] bool heightFromList(int n, vector p, float& height) const;
    // The nearest grid column and row before the jitter; false for a non-finite or far point.
    [[nodiscard]] bool nearestCell(vector p, long& i, long& j) const;

    std::vector<Triangle> triangles;                  // in the order they were made
    std::vector<Triangle> vertexTriangles;            // grouped by vertex
    std::vector<int32_t> firstTriangleAtVertex;       // vertex n's run starts here; one past the end last
};

// The red value of every pixel, column-major (i × rows + j), for 1 to 4 bytes per pixel.
std::vector<uint8_t> readRedValues(SDL_Surface* image);

}  // namespace zelmora
