#include "framework/heightMap.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <SDL/SDL_image.h>

#include <cmath>

#include "framework/log.h"
#include "framework/texture.h"

namespace zelmora {

namespace {

void appendVector(std::vector<float>& to, vector v) {
    to.push_back(v.x);
    to.push_back(v.y);
    to.push_back(v.z);
}

}  // namespace

std::vector<uint8_t> readRedValues(SDL_Surface* image) {
    std::vector<uint8_t> reds(static_cast<size_t>(image->w) * image->h);
    if (SDL_MUSTLOCK(image)) SDL_LockSurface(image);
    for (int i = 0; i < image->w; ++i) {
        for (int j = 0; j < image->h; ++j) {
            uint8_t r, g, b;
            SDL_GetRGB(surfacePixel(image, i, j), image->format, &r, &g, &b);
            reds[static_cast<size_t>(i) * image->h + j] = r;
        }
    }
    if (SDL_MUSTLOCK(image)) SDL_UnlockSurface(image);
    return reds;
}

HeightMap::HeightMap(const std::string& image, float sizeZ_, float sizeX_, float heightScale)
    : sizeZ(sizeZ_), sizeX(sizeX_) {
    print("Loading image " + image + " for heightmap ... ");
    SDL_Surface* surface = IMG_Load(("graphics/" + image).c_str());
    if (!surface) {
        printLine("there was a problem");
        printLine("Could not read graphics/" + image + ": " + IMG_GetError());
        return;
    }
    columns = surface->w;
    rows = surface->h;
    const std::vector<uint8_t> reds = readRedValues(surface);
    SDL_FreeSurface(surface);
    build(reds, heightScale);
    printLine("OK");
}

HeightMap::HeightMap(const std::vector<uint8_t>& reds, int32_t columns_, int32_t rows_,
                     float sizeZ_, float sizeX_, float heightScale)
    : sizeZ(sizeZ_), sizeX(sizeX_), columns(columns_), rows(rows_) {
    build(reds, heightScale);
}

void HeightMap::build(const std::vector<uint8_t>& reds, float heightScale) {
    const size_t count = static_cast<size_t>(columns) * rows;
    vertices.assign(count, vector{});
    const float cellX = sizeX / static_cast<float>(columns);
    const float cellZ = sizeZ / static_cast<float>(rows);
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            float x = static_cast<float>(i) * sizeX / static_cast<float>(columns) - sizeX / 2;
            float z = static_cast<float>(j) * sizeZ / static_cast<float>(rows) - sizeZ / 2;
            const size_t n = static_cast<size_t>(i) * rows + j;
            float y = static_cast<float>(reds[n]) * heightScale / 256 - heightScale / 2;
            if (!isEven(i)) z -= 0.5f * cellZ;
            // Up to a quarter cell sideways and 0.15 of the scale up or down, drawn in this order.
            // It is only looked at: the presentation's generator, so that building it leaves the
            // simulation's sequence alone.
            RandomGenerator& r = presentationRandom();
            x += static_cast<float>(r.random() - 0.5) * 0.5f * cellX;
            z += static_cast<float>(r.random() - 0.5) * 0.5f * cellZ;
            y += static_cast<float>(r.random() - 0.5) * 0.3f * heightScale;
            vertices[n] = vector(x, y, z);
        }
    }
    // Sized once: grown by doubling, the arrays would hold up to twice what they need.
    const size_t cells = columns > 1 && rows > 1 ? size_t(columns - 1) * size_t(rows - 1) : 0;
    triangleVertices.reserve(18 * cells);
    triangleNormals.reserve(18 * cells);
    for (int i = 0; i + 1 < columns; ++i)
        for (int j = 0; j + 1 < rows; ++j)
            for (const Triangle& t : cellTriangles(i, j)) addTriangle(t);
}

std::array<Triangle, 2> HeightMap::cellTriangles(int i, int j) const {
    auto at = [this](int ci, int cj) { return ci * rows + cj; };
    if (!isEven(i))
        return {Triangle{at(i + 1, j), at(i, j), at(i, j + 1)}, Triangle{at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)}};
    return {Triangle{at(i + 1, j), at(i, j), at(i + 1, j + 1)}, Triangle{at(i, j), at(i, j + 1), at(i + 1, j + 1)}};
}

TrianglesAtVertex HeightMap::trianglesAt(int n) const {
    TrianglesAtVertex found;
    if (n < 0 || rows <= 0 || n >= columns * rows) return found;
    const int i = n / rows, j = n % rows;
    // The cells round the vertex in the order they were made (column by column, row by row
    // within a column), each cell's two triangles in their own order.
    for (int ci = i - 1; ci <= i; ++ci)
        for (int cj = j - 1; cj <= j; ++cj) {
            if (ci < 0 || cj < 0 || ci + 1 >= columns || cj + 1 >= rows) continue;
            for (const Triangle& t : cellTriangles(ci, cj))
                if (t.a == n || t.b == n || t.c == n) found.list[found.count++] = t;
        }
    return found;
}

void HeightMap::releaseDrawingArrays() {
    // Assigning an empty vector, not an empty list: only that gives the storage back.
    triangleVertices = std::vector<float>();
    triangleNormals = std::vector<float>();
}

void HeightMap::addTriangle(const Triangle& t) {
    const vector A = vertices[size_t(t.a)];
    const vector B = vertices[size_t(t.b)];
    const vector C = vertices[size_t(t.c)];
    appendVector(triangleVertices, A);
    appendVector(triangleVertices, B);
    appendVector(triangleVertices, C);
    const vector normal = normalize(cross(A - B, A - C));
    for (int k = 0; k < 3; ++k) appendVector(triangleNormals, normal);
    cornerCount += 3;
    triangleCount += 1;
}

bool HeightMap::nearestCell(vector p, long& i, long& j) const {
    if (!std::isfinite(p.x) || !std::isfinite(p.z) || columns <= 0 || rows <= 0) return false;
    const double fi = (static_cast<double>(p.x) + sizeX / 2.0) * columns / sizeX;
    if (std::fabs(fi) > 1e9) return false;
    i = std::lrint(fi);  // halves to even under the default rounding mode
    double fj = (static_cast<double>(p.z) + sizeZ / 2.0) * rows / sizeZ;
    if (i % 2 != 0) fj += 0.5;
    if (std::fabs(fj) > 1e9) return false;
    j = std::lrint(fj);
    return true;
}

int HeightMap::cellIndex(vector p) const {
    long i = 0, j = 0;
    if (!nearestCell(p, i, j)) return -1;
    const long n = i * rows + j;
    return n < -1 || n > 0x7fffffff ? -1 : static_cast<int>(n);
}

float HeightMap::heightInTriangle(const Triangle& t, vector p, bool& inside) const {
    const vector A = vertices[t.a];
    const vector B = vertices[t.b];
    const vector C = vertices[t.c];
    // Barycentric coordinates in the horizontal plane.
    const double ex = C.x - A.x, ez = C.z - A.z;
    const double fx = B.x - A.x, fz = B.z - A.z;
    const double gx = p.x - A.x, gz = p.z - A.z;
    const double ee = ex * ex + ez * ez, ef = ex * fx + ez * fz, eg = ex * gx + ez * gz;
    const double ff = fx * fx + fz * fz, fg = fx * gx + fz * gz;
    const double k = 1.0 / (ee * ff - ef * ef);
    const double u = (ff * eg - ef * fg) * k;
    const double w = (ee * fg - ef * eg) * k;
    inside = u > 0 && w > 0 && u + w < 1;
    return static_cast<float>(A.y + (C.y - A.y) * u + (B.y - A.y) * w);
}

bool HeightMap::heightFromList(int n, vector p, float& height) const {
    for (const Triangle& t : trianglesAt(n)) {
        bool inside = false;
        const float h = heightInTriangle(t, p, inside);
        if (inside) {
            height = h;
            return true;
        }
    }
    return false;
}

float HeightMap::heightAt(vector p) const {
    const int count = columns * rows;
    const int n = cellIndex(p);
    if (n < 0 || n >= count) return offSurface;
    float height = offSurface;
    if (heightFromList(n, p, height)) return height;
    // The jitter can move a point's triangle out of its nearest vertex's list; the neighbours'
    // lists hold it, and without them the surface would have holes in the middle.
    long i = 0, j = 0;
    if (!nearestCell(p, i, j)) return offSurface;
    for (long di = -1; di <= 1; ++di) {
        for (long dj = -1; dj <= 1; ++dj) {
            const long ni = i + di, nj = j + dj;
            if ((di == 0 && dj == 0) || ni < 0 || nj < 0 || ni >= columns || nj >= rows) continue;
            if (heightFromList(static_cast<int>(ni * rows + nj), p, height)) return height;
        }
    }
    return offSurface;
}

void HeightMap::compile() {
    if (displayList == 0) displayList = glGenLists(1);
    glNewList(displayList, GL_COMPILE);
    if (!triangleVertices.empty()) {
        if (GLEW_ARB_vertex_buffer_object) glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, triangleVertices.data());
        glNormalPointer(GL_FLOAT, 0, triangleNormals.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(triangleVertices.size() / 3));
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    glEndList();
    compiled = true;
}

void HeightMap::draw() {
    if (!compiled) compile();
    glCallList(displayList);
}

}  // namespace zelmora
