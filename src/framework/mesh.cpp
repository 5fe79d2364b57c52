#include "framework/mesh.h"

#include <GL/glew.h>
#include <ode/ode.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>

#include "framework/log.h"

namespace zelmora {

namespace {

// Faces are fans of at most this many corners; the rest of a longer face is dropped.
constexpr size_t maxCorners = 100;

// Fields split at every single blank, so two blanks in a row give an empty field.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Leading blanks and a sign are allowed; reading stops where the number cannot go on, and a
// field without a number reads as 0.
template <typename T>
T leadingNumber(std::string_view field) {
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    bool negative = false;
    if (!field.empty() && (field.front() == '+' || field.front() == '-')) {
        negative = field.front() == '-';
        field.remove_prefix(1);
    }
    // One sign only: from_chars would take a second minus as the number's own.
    if (!field.empty() && (field.front() == '+' || field.front() == '-')) return T{};
    T value{};
    auto result = std::from_chars(field.data(), field.data() + field.size(), value);
    if (result.ec != std::errc()) return T{};
    return negative ? -value : value;
}

// A 1-based index; anything unreadable comes back as 0, which no list accepts.
int32_t leadingIndex(std::string_view field) {
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    int32_t value = 0;
    auto result = std::from_chars(field.data(), field.data() + field.size(), value);
    return result.ec == std::errc() ? value : 0;
}

}  // namespace

struct Mesh::Line {
    std::string_view file;
    int number;
    std::vector<std::string_view> fields;

    [[nodiscard]] const std::string_view& keyword() const { return fields.front(); }
    [[nodiscard]] size_t arguments() const { return fields.size() - 1; }
    // Fields 2 to 4 as numbers; false when one is missing or not finite (it then reads as 0).
    bool readTriple(float (&out)[3]) const {
        bool good = arguments() >= 3;
        for (size_t i = 0; i < 3; ++i) {
            out[i] = i + 1 < fields.size() ? leadingNumber<float>(fields[i + 1]) : 0.0f;
            if (!std::isfinite(out[i])) {
                out[i] = 0.0f;
                good = false;
            }
        }
        return good;
    }
};

void Mesh::warn(const Line& line, const std::string& what) const {
    printLine("WARNING - " + std::string(line.file) + " line " + toString(line.number) + ": " + what);
}

Mesh::Mesh(const std::string& name, const std::string& objText) : name(name) {
    loadMaterials(name);
    const std::string file = "meshes/" + name + ".obj";
    std::vector<Line> lines;
    int number = 0;
    // The lines' fields point into these texts, which live until the mesh is built.
    const std::vector<std::string> texts = splitTextLines(objText);
    for (const std::string& text : texts) lines.push_back({file, ++number, split(text, ' ')});

    for (const Line& line : lines) countLine(line);
    positionCount = static_cast<int32_t>(positions.size());
    normalCount = static_cast<int32_t>(normals.size());
    // Sized once from the count, which bounds what the faces can make (bad faces make less),
    // so the building pass never grows them and never writes past them.
    triangleVertices.reserve(size_t(cornerCount) * 3);
    triangleNormals.reserve(size_t(cornerCount) * 3);
    triangleColours.reserve(size_t(cornerCount) * 4);
    triangleIndices.reserve(size_t(cornerCount));

    for (const Line& line : lines) buildLine(line);
    printLine("Mesh " + name + " loaded, with " + toString(triangleCount) + " triangles and " +
              toString(static_cast<int32_t>(parts.size())) + " submeshes");
}

void Mesh::countLine(const Line& line) {
    const auto& keyword = line.keyword();
    if (keyword == "v" || keyword == "vn") {
        float xyz[3];
        if (!line.readTriple(xyz))
            warn(line, "expected three finite numbers, missing ones read as 0");
        (keyword == "v" ? positions : normals).push_back({xyz[0], xyz[1], xyz[2]});
    } else if (keyword == "f") {
        size_t n = std::min(maxCorners, line.arguments());
        if (n >= 3) cornerCount += static_cast<int32_t>(3 * (n - 2));
    }
}

void Mesh::buildLine(const Line& line) {
    const auto& keyword = line.keyword();
    if (keyword == "usemtl") {
        if (line.arguments() < 1 || line.fields[1].empty()) {
            warn(line, "usemtl without a material name, ignored");
            return;
        }
        auto found = materials.find(std::string(line.fields[1]));
        if (found == materials.end()) {
            warn(line, "unknown material " + std::string(line.fields[1]) + ", drawn white");
            current = Material{};
        } else {
            current = found->second;
        }
    } else if (keyword == "o") {
        if (line.arguments() < 1 || line.fields[1].empty()) {
            warn(line, "part without a name, ignored");
            return;
        }
        std::string partName(line.fields[1]);
        auto part = std::make_unique<Submesh>(*this, triangleCount);
        if (auto old = parts.find(partName); old != parts.end())
            std::erase(partOrder, old->second.get());
        partOrder.push_back(part.get());
        parts[partName] = std::move(part);
        currentPart = partName;
    } else if (keyword == "f") {
        addFace(line);
    }
}

void Mesh::addFace(const Line& line) {
    size_t n = std::min(maxCorners, line.arguments());
    if (n < 3) {
        warn(line, "bad face, fewer than three corners, skipped");
        return;
    }
    std::vector<int32_t> p(n), nrm(n);
    for (size_t i = 0; i < n; ++i) {
        auto corner = split(line.fields[i + 1], '/');
        if (corner.size() < 3) {
            warn(line, "bad face, corner " + std::string(line.fields[i + 1]) +
                           " has no normal index, skipped");
            return;
        }
        p[i] = leadingIndex(corner[0]);
        nrm[i] = leadingIndex(corner[2]);
        if (p[i] < 1 || p[i] > positionCount || nrm[i] < 1 || nrm[i] > normalCount) {
            warn(line, "bad face, corner " + std::string(line.fields[i + 1]) +
                           " refers past the vertex or normal list, skipped");
            return;
        }
    }
    for (size_t k = 1; k + 1 < n; ++k) {
        addTriangle({p[0] - 1, p[k] - 1, p[k + 1] - 1}, {nrm[0] - 1, nrm[k] - 1, nrm[k + 1] - 1});
    }
}

void Mesh::addTriangle(const int32_t (&p)[3], const int32_t (&n)[3]) {
    const auto firstFloat = static_cast<int32_t>(triangleVertices.size());
    for (int32_t i : p)
        triangleVertices.insert(triangleVertices.end(), {positions[i].x, positions[i].y, positions[i].z});
    checkTriangle(firstFloat);
    for (int32_t i : n)
        triangleNormals.insert(triangleNormals.end(), {normals[i].x, normals[i].y, normals[i].z});

    // Nothing gives a colour to faces before the first "usemtl" or to a material without "Kd"
    // or "Ns"; they are drawn opaque white rather than with undefined colours.
    Material colour = current;
    bool unset = std::isnan(colour.shininess);
    colour.shininess = unset ? 100.0f : colour.shininess;
    for (float& c : colour.diffuse) {
        unset = unset || std::isnan(c);
        c = std::isnan(c) ? 1.0f : c;
    }
    if (unset && !warnedUnsetColour) {
        printLine("WARNING - mesh " + name + " has faces without a complete material, drawn white");
        warnedUnsetColour = true;
    }
    for (int corner = 0; corner < 3; ++corner)
        triangleColours.insert(triangleColours.end(), {colour.diffuse[0], colour.diffuse[1],
                                                       colour.diffuse[2], colour.shininess / 100.0f});
    triangleIndices.insert(triangleIndices.end(), {p[0], p[1], p[2]});
    ++triangleCount;
    if (!currentPart.empty()) ++parts[currentPart]->triangleCount;
}

void Mesh::checkTriangle(int32_t firstFloat) const {
    vector a = fromArray(&triangleVertices[firstFloat]);
    vector b = fromArray(&triangleVertices[firstFloat + 3]);
    vector c = fromArray(&triangleVertices[firstFloat + 6]);
    float area = 0.5f * length(cross(b - a, c - a));
    if (area == 0.0f)
        printLine("WARNING - degenerate triangle at " + toString(a) + ", " + toString(b) + ", " +
                  toString(c));
}

void Mesh::loadMaterials(const std::string& meshName) {
    bool found = false;
    const std::string file = "meshes/" + meshName + ".mtl";
    std::string text = readFile(file, found);
    if (!found) return;
    Material* material = nullptr;
    int number = 0;
    for (const std::string& text_line : splitTextLines(text)) {
        Line line{file, ++number, split(text_line, ' ')};
        const auto& keyword = line.keyword();
        if (keyword == "newmtl") {
            if (line.arguments() < 1 || line.fields[1].empty()) {
                warn(line, "newmtl without a name, ignored");
                material = nullptr;
                continue;
            }
            material = &(materials[std::string(line.fields[1])] = Material{});
            continue;
        }
        if (keyword != "Ka" && keyword != "Kd" && keyword != "Ns") continue;
        if (!material) {
            warn(line, std::string(keyword) + " before any newmtl, ignored");
        } else if (keyword == "Kd") {
            float rgb[3];
            if (line.readTriple(rgb))
                std::copy(std::begin(rgb), std::end(rgb), material->diffuse);
            else
                warn(line, "Kd needs three finite numbers, ignored");
        } else if (keyword == "Ns") {
            float s = line.arguments() >= 1 ? leadingNumber<float>(line.fields[1]) : nan32;
            if (std::isfinite(s))
                material->shininess = s;
            else
                warn(line, "Ns needs a finite number, ignored");
        }
        // "Ka" is accepted and has no effect.
    }
}

Mesh::Submesh* Mesh::part(const std::string& partName) const {
    auto found = parts.find(partName);
    return found == parts.end() ? nullptr : found->second.get();
}

void Mesh::drawArrays(int32_t first, int32_t count) const {
    if (count <= 0 || arraysReleased) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, triangleVertices.data() + size_t(first) * 9);
    glNormalPointer(GL_FLOAT, 0, triangleNormals.data() + size_t(first) * 9);
    glColorPointer(4, GL_FLOAT, 0, triangleColours.data() + size_t(first) * 12);
    glDrawArrays(GL_TRIANGLES, 0, 3 * count);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}

namespace {

// One corner as the buffers hold it: position, normal, colour.
struct Corner {
    float position[3];
    float normal[3];
    float colour[4];
};
static_assert(sizeof(Corner) == 40);

struct CornerHash {
    size_t operator()(const Corner& c) const {
        return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(&c), sizeof c));
    }
};
struct SameCorner {
    bool operator()(const Corner& a, const Corner& b) const { return std::memcmp(&a, &b, sizeof a) == 0; }
};

}  // namespace

void Mesh::Submesh::compile() {
    if (mesh.arraysReleased) {
        compiled = true;
        return;
    }
    // The renderer shades each vertex it is handed; of the three corners a triangle lists, most
    // are corners of its neighbours too, so each distinct corner is stored once and the
    // triangles index them. Corners are the same only when every bit of them is.
    std::vector<Corner> corners;
    std::vector<uint32_t> indices;
    indices.reserve(size_t(std::max(triangleCount, 0)) * 3);
    std::unordered_map<Corner, uint32_t, CornerHash, SameCorner> seen;
    for (int32_t k = 0; k < 3 * triangleCount; ++k) {
        const size_t corner = size_t(firstTriangle) * 3 + size_t(k);
        Corner c;
        std::memcpy(c.position, mesh.triangleVertices.data() + corner * 3, sizeof c.position);
        std::memcpy(c.normal, mesh.triangleNormals.data() + corner * 3, sizeof c.normal);
        std::memcpy(c.colour, mesh.triangleColours.data() + corner * 4, sizeof c.colour);
        const auto [found, added] = seen.try_emplace(c, uint32_t(corners.size()));
        if (added) corners.push_back(c);
        indices.push_back(found->second);
        radius = std::max(radius, length(vector(c.position[0], c.position[1], c.position[2])));
    }
    facePlanes.clear();
    facePlanes.reserve(size_t(std::max(triangleCount, 0)));
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const auto at = [&](size_t k) {
            const float* p = corners[indices[t + k]].position;
            return vector(p[0], p[1], p[2]);
        };
        const vector a = at(0), n = cross(at(1) - a, at(2) - a);
        const float area = length(n);
        const vector unit = area > 0 && std::isfinite(area) ? n / area : vector(0, 0, 0);
        facePlanes.push_back({unit.x, unit.y, unit.z, dot(unit, a)});
    }
    vertexCount = int32_t(corners.size());
    // A recompile (the exhaust glow changes its colours) refills the same buffers.
    if (vertexBuffer == 0) glGenBuffers(1, &vertexBuffer);
    if (indexBuffer == 0) glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(corners.size() * sizeof(Corner)), corners.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    shortIndices = corners.size() <= 65536;
    if (shortIndices) {
        shortCorners.assign(indices.begin(), indices.end());
        longCorners = std::vector<uint32_t>();
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(shortCorners.size() * sizeof(uint16_t)), shortCorners.data(),
                     GL_STATIC_DRAW);
    } else {
        longCorners = std::move(indices);
        shortCorners = std::vector<uint16_t>();
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(longCorners.size() * sizeof(uint32_t)), longCorners.data(),
                     GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    compiled = true;
    mesh.releaseArraysOnceListed();
}

void Mesh::releaseArraysOnceListed() {
    for (const auto& [partName, part] : parts)
        if (!part->compiled) return;
    // Empty vectors assigned, not empty lists: only that gives the storage back.
    triangleVertices = std::vector<float>();
    triangleNormals = std::vector<float>();
    triangleColours = std::vector<float>();
    // The "vn" list served only to fill the corners' normals.
    normals = std::vector<vector>();
    arraysReleased = true;
}

void Mesh::compileParts() {
    for (Submesh* each : partOrder)
        if (!each->compiled) each->compile();
}

namespace {

void bindCorners(uint32_t vertexBuffer) {
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Corner), reinterpret_cast<const void*>(offsetof(Corner, position)));
    glNormalPointer(GL_FLOAT, sizeof(Corner), reinterpret_cast<const void*>(offsetof(Corner, normal)));
    glColorPointer(4, GL_FLOAT, sizeof(Corner), reinterpret_cast<const void*>(offsetof(Corner, colour)));
}

void unbindCorners() {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    // Every other array drawn from client memory expects no buffer bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// The triangles of `corners` whose plane the eye is not behind by more than `margin`, copied
// into `kept`; in front of, for a `side` of -1.
template <typename Index>
void keepFacing(const std::vector<Index>& corners, const std::vector<std::array<float, 4>>& planes, vector eye,
                float side, float margin, std::vector<Index>& kept) {
    kept.resize(corners.size());
    size_t n = 0;
    const size_t count = std::min(planes.size(), corners.size() / 3);
    for (size_t t = 0; t < count; ++t) {
        const std::array<float, 4>& plane = planes[t];
        if (side * (plane[0] * eye.x + plane[1] * eye.y + plane[2] * eye.z - plane[3]) < -margin) continue;
        kept[n] = corners[3 * t];
        kept[n + 1] = corners[3 * t + 1];
        kept[n + 2] = corners[3 * t + 2];
        n += 3;
    }
    kept.resize(n);
}

}  // namespace

void Mesh::Submesh::draw() {
    if (!compiled) compile();
    if (vertexBuffer == 0 || triangleCount <= 0) return;
    bindCorners(vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glDrawRangeElements(GL_TRIANGLES, 0, GLuint(vertexCount - 1), 3 * triangleCount,
                        shortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, nullptr);
    unbindCorners();
}

int32_t Mesh::Submesh::drawFacing(vector eye, bool mirrored) {
    if (!compiled) compile();
    if (vertexBuffer == 0 || triangleCount <= 0) return 0;
    // Through a mirroring frame the winding turns over: the renderer keeps the faces the eye is
    // behind.
    const float side = mirrored ? -1.0f : 1.0f;
    // A hair of a face's size at that distance: a face the eye is that nearly edge-on to is
    // left to the renderer, whose own arithmetic decides it.
    const float margin = 1e-4f * (length(eye) + radius);
    if (!std::isfinite(margin)) {
        draw();
        return triangleCount;
    }
    static std::vector<uint16_t> shortKept;
    static std::vector<uint32_t> longKept;
    size_t kept = 0;
    if (shortIndices) {
        keepFacing(shortCorners, facePlanes, eye, side, margin, shortKept);
        kept = shortKept.size();
    } else {
        keepFacing(longCorners, facePlanes, eye, side, margin, longKept);
        kept = longKept.size();
    }
    if (kept == 0) return 0;
    bindCorners(vertexBuffer);
    glDrawRangeElements(GL_TRIANGLES, 0, GLuint(vertexCount - 1), GLsizei(kept),
                        shortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                        shortIndices ? static_cast<const void*>(shortKept.data()) : longKept.data());
    unbindCorners();
    return int32_t(kept / 3);
}

void Mesh::Submesh::release() {
    if (vertexBuffer != 0) glDeleteBuffers(1, &vertexBuffer);
    if (indexBuffer != 0) glDeleteBuffers(1, &indexBuffer);
    vertexBuffer = indexBuffer = 0;
    compiled = false;
}

int32_t Mesh::drawPart(const std::string& partName) {
    int32_t drawn = 0;
    if (partName.empty()) {
        for (Submesh* each : partOrder) {
            each->draw();
            drawn += each->triangleCount;
        }
    } else if (Submesh* one = part(partName)) {
        one->draw();
        drawn = one->triangleCount;
    }
    return drawn;
}

void Mesh::drawPartDirect(const std::string& partName) {
    if (partName.empty()) {
        drawArrays(0, triangleCount);
    } else if (Submesh* one = part(partName)) {
        drawArrays(one->firstTriangle, one->triangleCount);
    }
}

namespace {

// The eye of the current modelview matrix in the drawn model's frame, and whether the matrix
// mirrors; none when it cannot be inverted.
struct ModelEye {
    vector eye;
    bool mirrored = false;
};

std::optional<ModelEye> modelEye() {
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // Model to eye is A p + t, column-major; the eye is where A p + t = 0.
    const vector c0(m[0], m[1], m[2]), c1(m[4], m[5], m[6]), c2(m[8], m[9], m[10]), t(m[12], m[13], m[14]);
    const float det = dot(c0, cross(c1, c2));
    if (!(std::abs(det) > 0) || !std::isfinite(det)) return std::nullopt;
    // The rows of A's inverse are the cross products of its columns over the determinant.
    const vector r0 = cross(c1, c2), r1 = cross(c2, c0), r2 = cross(c0, c1);
    const vector eye = -vector(dot(r0, t), dot(r1, t), dot(r2, t)) / det;
    if (!isFinite(eye)) return std::nullopt;
    return ModelEye{eye, det < 0};
}

}  // namespace

int32_t Mesh::drawFacingPart(const std::string& partName) {
    const std::optional<ModelEye> at = modelEye();
    if (!at) return drawPart(partName);
    int32_t drawn = 0;
    if (partName.empty()) {
        for (Submesh* each : partOrder) drawn += each->drawFacing(at->eye, at->mirrored);
    } else if (Submesh* one = part(partName)) {
        drawn = one->drawFacing(at->eye, at->mirrored);
    }
    return drawn;
}

std::pair<int32_t, int32_t> Mesh::collisionRange() const {
    if (Submesh* main = part("main")) return {main->firstTriangle, main->triangleCount};
    return {0, triangleCount};
}

dxTriMeshData* Mesh::makeTriMeshData() const {
    auto [first, count] = collisionRange();
    if (count <= 0) {
        printLine("WARNING - mesh " + name + " has no triangles to collide with");
        return nullptr;
    }
    dTriMeshDataID data = dGeomTriMeshDataCreate();
    dGeomTriMeshDataBuildSingle(data, positions.data(), sizeof(vector), positionCount,
                                triangleIndices.data() + size_t(first) * 3, 3 * count,
                                3 * sizeof(int32_t));
    return data;
}

dxTriMeshData* Mesh::sharedTriMeshData() const {
    if (!sharedCollisionMade) {
        sharedCollision.reset(makeTriMeshData());
        sharedCollisionMade = true;
    }
    return sharedCollision.get();
}

void Mesh::TriMeshDataDeleter::operator()(dxTriMeshData* data) const { dGeomTriMeshDataDestroy(data); }

Mesh::~Mesh() = default;

std::unique_ptr<Mesh> loadMesh(const std::string& name) {
    printLine("Loading mesh " + name);
    bool found = false;
    std::string text = readFile("meshes/" + name + ".obj", found);
    if (!found) return nullptr;
    return std::make_unique<Mesh>(name, text);
}

namespace {
// Meshes live for the whole run (ODE keeps pointers into them) until `shutdownMeshes`.
std::unordered_map<std::string, std::unique_ptr<Mesh>>& meshCache() {
    static std::unordered_map<std::string, std::unique_ptr<Mesh>> cache;
    return cache;
}
// Meshes loaded and not yet handed to `compileLoadedMeshes`.
std::vector<Mesh*>& uncompiledMeshes() {
    static std::vector<Mesh*> meshes;
    return meshes;
}
}  // namespace

Mesh* getMesh(const std::string& name) {
    auto& cache = meshCache();
    if (auto found = cache.find(name); found != cache.end()) return found->second.get();
    std::unique_ptr<Mesh> mesh = loadMesh(name);
    if (!mesh) return nullptr;
    Mesh* loaded = (cache[name] = std::move(mesh)).get();
    uncompiledMeshes().push_back(loaded);
    return loaded;
}

void compileLoadedMeshes() {
    for (Mesh* mesh : uncompiledMeshes()) mesh->compileParts();
    uncompiledMeshes().clear();
}

void shutdownMeshes() {
    for (auto& [name, mesh] : meshCache()) {
        for (auto& [partName, part] : mesh->parts) part->release();
    }
    meshCache().clear();
    uncompiledMeshes().clear();
}

}  // namespace zelmora
