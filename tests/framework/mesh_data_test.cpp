// Every generated mesh is read the way the mesh loader reads it, and holds to the loader's
// rules: named parts, faces after a complete material, v//vn corners in range, no degenerate
// triangle (the loader warns about each), and solids that close (they are collision meshes);
// the generator writes the same bytes on every run.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/mesh.h"
#include "support/generatedData.h"
#include "support/testing.h"

namespace zelmora {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::string field;
    for (char c : line) {
        if (c == ' ') {
            out.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    out.push_back(field);
    return out;
}

struct MaterialSeen {
    bool diffuse = false, shininess = false;
};

TEST(MeshData, EveryMeshFollowsTheLoadersRules) {
    int meshes = 0;
    for (const auto& entry : fs::directory_iterator(testing::runDir() / "meshes")) {
        if (entry.path().extension() != ".obj") continue;
        ++meshes;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        std::map<std::string, MaterialSeen> materials;
        std::ifstream mtl(testing::runDir() / "meshes" / (name + ".mtl"));
        ASSERT_TRUE(mtl.good());
        std::string current;
        for (std::string line; std::getline(mtl, line);) {
            const auto f = fields(line);
            if (f[0] == "newmtl") current = f.at(1), materials[current] = {};
            if (f[0] == "Kd" && f.size() == 4) materials.at(current).diffuse = true;
            if (f[0] == "Ns" && f.size() == 2) materials.at(current).shininess = true;
        }
        std::vector<std::array<float, 3>> positions;
        size_t normals = 0;
        std::vector<std::vector<std::string>> faces;
        std::ifstream obj(entry.path());
        for (std::string line; std::getline(obj, line);) {
            ASSERT_EQ(line.find('\t'), std::string::npos);
            ASSERT_TRUE(line.empty() || line.back() != '\r');
            const auto f = fields(line);
            if (f[0] == "v") positions.push_back({std::stof(f.at(1)), std::stof(f.at(2)), std::stof(f.at(3))});
            if (f[0] == "vn") ++normals;
            if (f[0] == "o" || f[0] == "usemtl" || f[0] == "f") faces.push_back(f);
        }
        bool inPart = false;
        std::string material;
        std::map<std::pair<int, int>, int> edges;
        int degenerate = 0;
        for (const auto& f : faces) {
            if (f[0] == "o") inPart = true;
            if (f[0] == "usemtl") {
                material = f.at(1);
                ASSERT_TRUE(materials.count(material)) << material;
                EXPECT_TRUE(materials[material].diffuse && materials[material].shininess) << material;
            }
            if (f[0] != "f") continue;
            ASSERT_TRUE(inPart) << "a face before the first part is never drawn";
            ASSERT_FALSE(material.empty());
            ASSERT_EQ(f.size(), 4u) << "triangles only";
            std::array<int, 3> corner;
            for (int k = 0; k < 3; ++k) {
                const std::string& c = f[k + 1];
                const auto slash = c.find("//");
                ASSERT_NE(slash, std::string::npos) << c;
                corner[k] = std::stoi(c.substr(0, slash)) - 1;
                const int n = std::stoi(c.substr(slash + 2)) - 1;
                ASSERT_TRUE(corner[k] >= 0 && corner[k] < static_cast<int>(positions.size()));
                ASSERT_TRUE(n >= 0 && n < static_cast<int>(normals));
            }
            // The loader's degenerate test is on 32-bit floats: exactly zero area.
            const auto& a = positions[corner[0]];
            const auto& b = positions[corner[1]];
            const auto& c = positions[corner[2]];
            const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            const float x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
            degenerate += (x * x + y * y + z * z) == 0.0f;
            for (int k = 0; k < 3; ++k) ++edges[{corner[k], corner[(k + 1) % 3]}];
        }
        EXPECT_EQ(degenerate, 0);
        int open = 0;
        for (const auto& [edge, count] : edges) {
            auto back = edges.find({edge.second, edge.first});
            open += count != 1 || back == edges.end() || back->second != 1;
        }
        EXPECT_EQ(open, 0) << "every edge is shared by exactly two faces, wound opposite ways";
    }
    EXPECT_GE(meshes, 19);
}

TEST(MeshData, EveryMeshLoadsWithoutAWarning) {
    for (const auto& entry : fs::directory_iterator(testing::runDir() / "meshes")) {
        if (entry.path().extension() != ".obj") continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        testing::CaptureStdout out;
        std::unique_ptr<Mesh> mesh = loadMesh(name);
        const std::string log = out.take();
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
        EXPECT_EQ(log.find("Error"), std::string::npos) << log;
        EXPECT_NE(mesh->part("main"), nullptr);
        EXPECT_GT(mesh->part("main")->triangleCount, 0);
    }
}

TEST(MeshData, TheMeshesTheGameNamesExist) {
    for (const char* name : {"sphere", "flame", "exhaust", "hmas", "rocket", "turret"}) {
        EXPECT_TRUE(fs::exists(testing::runDir() / "meshes" / (std::string(name) + ".obj"))) << name;
    }
}

TEST(MeshData, TheGeneratorWritesTheSameBytesOnEveryRun) {
    const std::set<std::string> names = testing::expectSameBytesOnEveryRun("meshgen", "meshes");
    for (const char* name : {"meteor.obj", "meteor.mtl", "island_large.obj", "sphere.obj"}) {
        EXPECT_TRUE(names.count(name)) << name;
    }
}

}  // namespace
}  // namespace zelmora
