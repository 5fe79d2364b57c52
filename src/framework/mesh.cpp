#include "framework/mesh.h"

#include <GL/glew.h>
#include <ode/ode.h>

#include <algorithm>
#include <charconv>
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

void Mesh::Submesh::compile() {
    if (mesh.arraysReleased) {
        compiled = true;
        return;
    }
    // A recompile (the exhaust glow changes its colours) reuses the list name instead of
    // leaking the old list.
    if (displayList == 0) displayList = glGenLists(1);
    glNewList(displayList, GL_COMPILE);
    // Client-array state is not recorded in a list: the arrays are read once, now.
    mesh.drawArrays(firstTriangle, triangleCount);
    glEndList();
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

void Mesh::Submesh::draw() {
    if (!compiled) compile();
    glCallList(displayList);
}

void Mesh::Submesh::release() {
    if (displayList != 0) glDeleteLists(displayList, 1);
    displayList = 0;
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
