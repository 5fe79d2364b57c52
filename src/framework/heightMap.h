// A terrain surface from a grey image: one vertex per pixel on a staggered, jittered grid, two
// triangles per cell, a display list for drawing (made on the first draw) and height look-ups
// that need no GL at all.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/utils.h"

struct SDL_Surface;

namespace zelmora {

struct Triangle {
    int32_t a, b, c;
};

// The few triangles that meet at one vertex of the grid: six at most.
struct TrianglesAtVertex {
    std::array<Triangle, 6> list{};
    size_t count = 0;

    [[nodiscard]] const Triangle* begin() const { return list.data(); }
    [[nodiscard]] const Triangle* end() const { return list.data() + count; }
    [[nodiscard]] size_t size() const { return count; }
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
    [[nodiscard]] TrianglesAtVertex trianglesAt(int n) const;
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
    // The two triangles of the cell from column i and row j, in the order they are made: the
    // diagonal alternates from column to column, following the stagger. Look-ups find a
    // vertex's triangles from this rule rather than from a stored index, which for the cloud
    // sea would hold every triangle three times over.
    [[nodiscard]] std::array<Triangle, 2> cellTriangles(int i, int j) const;
    void addTriangle(const Triangle& t);
    void build(const std::vector<uint8_t>& reds, float heightScale);
    [[nodiscard]] bool heightFromList(int n, vector p, float& height) const;
    // The nearest grid column and row before the jitter; false for a non-finite or far point.
    [[nodiscard]] bool nearestCell(vector p, long& i, long& j) const;
};

// The red value of every pixel, column-major (i × rows + j), for 1 to 4 bytes per pixel.
std::vector<uint8_t> readRedValues(SDL_Surface* image);

}  // namespace zelmora
