#include "framework/mesh.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include "framework/physics.h"
#include "support/testing.h"

namespace zelmora {
namespace {

// Four positions of a unit square in the z = 0 plane, and one normal.
const std::string square =
    "v 0 0 0\n"
    "v 1 0 0\n"
    "v 1 1 0\n"
    "v 0 1 0\n"
    "vn 0 0 1\n";

const std::string redMaterial = "newmtl red\nKa 0.2 0.2 0.2\nKd 1 0 0\nNs 50\n";

struct Parsed {
    std::unique_ptr<Mesh> mesh;
    std::string output;
};

// Parses `obj` (with `mtl` beside it when given) in a fresh directory, capturing the messages.
Parsed parse(const std::string& obj, const std::string& mtl = redMaterial) {
    testing::TempDir dir;
    if (!mtl.empty()) dir.write("meshes/m.mtl", mtl);
    testing::CaptureStdout out;
    Parsed parsed;
    parsed.mesh = std::make_unique<Mesh>("m", obj);
    parsed.output = out.take();
    return parsed;
}

std::string fanCorners(int n) {
    std::string face = "f";
    for (int i = 1; i <= n; ++i) face += " " + std::to_string(i) + "//1";
    std::string positions;
    for (int i = 0; i < n; ++i) {
        float angle = 2.0f * pi * float(i) / float(n);
        positions += "v " + std::to_string(std::cos(angle)) + " " + std::to_string(std::sin(angle)) + " 0\n";
    }
    return positions + "vn 0 0 1\nusemtl red\no main\n" + face + "\n";
}

struct FaceCase {
    const char* what;
    std::string obj;
    std::vector<int32_t> indices;  // 0-based, three per triangle
};

TEST(MeshParsing, FacesBecomeFans) {
    const std::vector<FaceCase> cases = {
        {"triangle", square + "usemtl red\nf 1//1 2//1 3//1\n", {0, 1, 2}},
        {"square", square + "usemtl red\nf 1//1 2//1 3//1 4//1\n", {0, 1, 2, 0, 2, 3}},
        {"texture indices ignored", square + "usemtl red\nf 1/5/1 2/6/1 3/7/1\n", {0, 1, 2}},
        {"face before its positions", "vn 0 0 1\nusemtl red\nf 1//1 2//1 3//1\n" + square, {0, 1, 2}},
        {"windows line ends", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nvn 0 0 1\r\nf 1//1 2//1 3//1\r\n", {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto parsed = parse(c.obj);
        const Mesh& mesh = *parsed.mesh;
        EXPECT_EQ(mesh.triangleIndices, c.indices);
        EXPECT_EQ(mesh.triangleCount, int32_t(c.indices.size() / 3));
        ASSERT_EQ(mesh.triangleVertices.size(), c.indices.size() * 3);
        for (size_t i = 0; i < c.indices.size(); ++i) {
            const vector& p = mesh.positions[c.indices[i]];
            EXPECT_EQ(mesh.triangleVertices[3 * i], p.x);
            EXPECT_EQ(mesh.triangleVertices[3 * i + 1], p.y);
            EXPECT_EQ(mesh.triangleVertices[3 * i + 2], p.z);
            EXPECT_EQ(mesh.triangleNormals[3 * i + 2], 1.0f);
        }
        EXPECT_EQ(parsed.output.find("WARNING - meshes/m.obj"), std::string::npos) << parsed.output;
    }
}

TEST(MeshParsing, LongFacesUseTheirFirstHundredCorners) {
    auto parsed = parse(fanCorners(120));
    EXPECT_EQ(parsed.mesh->triangleCount, 98);
    EXPECT_EQ(parsed.mesh->cornerCount, 3 * 98);
    // The last triangle closes the fan at corner 100.
    EXPECT_EQ(parsed.mesh->triangleIndices.back(), 99);
}

TEST(MeshParsing, CornersTakeTheMaterialColour) {
    auto parsed = parse(square + "usemtl red\nf 1//1 2//1 3//1 4//1\n");
    const auto& colours = parsed.mesh->triangleColours;
    ASSERT_EQ(colours.size(), 2u * 3 * 4);
    for (size_t corner = 0; corner < 6; ++corner) {
        EXPECT_EQ(colours[4 * corner], 1.0f);
        EXPECT_EQ(colours[4 * corner + 1], 0.0f);
        EXPECT_EQ(colours[4 * corner + 2], 0.0f);
        EXPECT_EQ(colours[4 * corner + 3], 0.5f);
    }
}

TEST(MeshParsing, MaterialFileRules) {
    const std::string mtl =
        "Kd 0 0 1\n"             // before any material: reported, nothing to apply it to
        "newmtl a\nKd 0 1 0\nNs 100\n"
        "newmtl b\nKd 0.5 0.5 0.5\nNs 20\n"
        "newmtl a\nKd 0 0 1\n"  // a repeated name starts over: shininess unset again
        "newmtl c\nKd 1 1\nNs\n";
    auto parsed = parse(square, mtl);
    const auto& materials = parsed.mesh->materials;
    ASSERT_EQ(materials.size(), 3u);
    EXPECT_EQ(materials.at("a").diffuse[2], 1.0f);
    EXPECT_TRUE(std::isnan(materials.at("a").shininess));
    EXPECT_EQ(materials.at("b").shininess, 20.0f);
    EXPECT_TRUE(std::isnan(materials.at("c").diffuse[0]));
    EXPECT_TRUE(std::isnan(materials.at("c").shininess));
    EXPECT_NE(parsed.output.find("WARNING - meshes/m.mtl line 1: Kd before any newmtl"), std::string::npos)
        << parsed.output;
    EXPECT_NE(parsed.output.find("meshes/m.mtl line 11: Kd needs three"), std::string::npos);
    EXPECT_NE(parsed.output.find("meshes/m.mtl line 12: Ns needs a finite number"), std::string::npos);
}

TEST(MeshParsing, MissingMaterialFileLeavesNoMaterials) {
    auto parsed = parse(square + "f 1//1 2//1 3//1\n", "");
    EXPECT_TRUE(parsed.mesh->materials.empty());
    EXPECT_NE(parsed.output.find("Error, file not found: meshes/m.mtl"), std::string::npos);
    EXPECT_EQ(parsed.mesh->triangleCount, 1);
}

TEST(MeshParsing, FacesWithoutACompleteMaterialAreOpaqueWhite) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"face before any usemtl", ""},
        {"undeclared material", "usemtl nosuch\n"},
        {"material without Ns", "usemtl half\n"},
    };
    for (const auto& [what, usemtl] : cases) {
        SCOPED_TRACE(what);
        auto parsed = parse(square + usemtl + "f 1//1 2//1 3//1\nf 1//1 3//1 4//1\n",
                            "newmtl half\nKd 0 1 0\n");
        const auto& colours = parsed.mesh->triangleColours;
        ASSERT_EQ(colours.size(), 24u);
        for (float c : colours) EXPECT_FALSE(std::isnan(c));
        EXPECT_EQ(colours[3], 1.0f);
        const std::string warning = "WARNING - mesh m has faces without a complete material, drawn white";
        size_t first = parsed.output.find(warning);
        EXPECT_NE(first, std::string::npos) << parsed.output;
        EXPECT_EQ(parsed.output.find(warning, first + 1), std::string::npos) << "warned once per mesh";
    }
    auto parsed = parse(square + "usemtl nosuch\nf 1//1 2//1 3//1\n", "");
    EXPECT_NE(parsed.output.find("WARNING - meshes/m.obj line 6: unknown material nosuch"), std::string::npos);
}

TEST(MeshParsing, TwoBlanksMakeAnEmptyField) {
    auto parsed = parse("v  1 2 3\nvn 0 0 1\n");
    ASSERT_EQ(parsed.mesh->positions.size(), 1u);
    EXPECT_EQ(parsed.mesh->positions[0], vector(0, 1, 2));
}

TEST(MeshParsing, NumbersReadTheirLeadingPrefix) {
    auto parsed = parse("v +1.5 -2e1 3abc\nv x 0 0\nv --1 +-2 -+3\nvn 1 0 0\n");
    ASSERT_EQ(parsed.mesh->positions.size(), 3u);
    EXPECT_EQ(parsed.mesh->positions[0], vector(1.5f, -20.0f, 3.0f));
    EXPECT_EQ(parsed.mesh->positions[1], vector(0, 0, 0));
    EXPECT_EQ(parsed.mesh->positions[2], vector(0, 0, 0)) << "a second sign ends the number";
}

// A mesh's positions go into collision: a non-finite or missing number is reported and read as
// 0, and the line still counts, so that the indices of later faces keep pointing where meant.
TEST(MeshParsing, ShortOrNonFinitePositionsAreReportedAndKeepTheirPlace) {
    auto parsed = parse("v nan 1 2\nv 1 2\nv 0 1 0\nvn inf 0 1\nf 1//1 2//1 3//1\n");
    const Mesh& mesh = *parsed.mesh;
    ASSERT_EQ(mesh.positionCount, 3);
    EXPECT_EQ(mesh.positions[0], vector(0, 1, 2));
    EXPECT_EQ(mesh.positions[1], vector(1, 2, 0));
    EXPECT_EQ(mesh.normals[0], vector(0, 0, 1));
    EXPECT_EQ(mesh.triangleIndices, (std::vector<int32_t>{0, 1, 2}));
    for (int line : {1, 2, 4})
        EXPECT_NE(parsed.output.find("meshes/m.obj line " + std::to_string(line) +
                                     ": expected three finite numbers"),
                  std::string::npos)
            << parsed.output;
}

TEST(MeshParsing, DegenerateTrianglesWarnAndStay) {
    auto parsed = parse("v 0 0 0\nv 1 0 0\nv 2 0 0\nvn 0 0 1\nusemtl red\nf 1//1 2//1 3//1\n");
    EXPECT_NE(parsed.output.find("WARNING - degenerate triangle at (0 0 0), (1 0 0), (2 0 0)\r\n"),
              std::string::npos)
        << parsed.output;
    EXPECT_EQ(parsed.mesh->triangleCount, 1);
}

TEST(MeshParsing, LoadLineCountsTrianglesAndSubmeshes) {
    auto parsed = parse(square + "usemtl red\no body\nf 1//1 2//1 3//1 4//1\n");
    EXPECT_NE(parsed.output.find("Mesh m loaded, with 2 triangles and 1 submeshes\r\n"), std::string::npos)
        << parsed.output;
}

TEST(MeshParsing, BadFacesAreReportedAndSkipped) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"f", "fewer than three corners"},
        {"f 1//1", "fewer than three corners"},
        {"f 1//1 2//1", "fewer than three corners"},
        {"f 1//1 2//1 9//1", "refers past the vertex or normal list"},
        {"f 0//1 1//1 2//1", "refers past the vertex or normal list"},
        {"f -1//1 1//1 2//1", "refers past the vertex or normal list"},
        {"f 1//1 2//1 3//2", "refers past the vertex or normal list"},
        {"f 1//1 2//1 3//x", "refers past the vertex or normal list"},
        {"f 1 2 3", "has no normal index"},
        {"f 1/1 2/1 3/1", "has no normal index"},
        {"f 1//1 2//1 3//1 ", "has no normal index"},  // the trailing blank makes an empty corner
    };
    for (const auto& [face, why] : cases) {
        SCOPED_TRACE(face);
        auto parsed = parse(square + "usemtl red\no main\n" + face + "\nf 1//1 2//1 3//1\n");
        const Mesh& mesh = *parsed.mesh;
        EXPECT_NE(parsed.output.find("WARNING - meshes/m.obj line 8: bad face"), std::string::npos)
            << parsed.output;
        EXPECT_NE(parsed.output.find(why), std::string::npos) << parsed.output;
        // Only the good face after it is built, and nothing is written past the counted room.
        EXPECT_EQ(mesh.triangleCount, 1);
        EXPECT_EQ(mesh.part("main")->triangleCount, 1);
        EXPECT_EQ(mesh.triangleIndices, (std::vector<int32_t>{0, 1, 2}));
        EXPECT_LE(mesh.triangleIndices.size(), size_t(mesh.cornerCount));
        EXPECT_EQ(mesh.triangleVertices.size(), 9u);
        EXPECT_EQ(mesh.triangleColours.size(), 12u);
    }
}

TEST(MeshParsing, NamelessLinesAreReported) {
    auto parsed = parse(square + "usemtl\no\nf 1//1 2//1 3//1\n");
    EXPECT_TRUE(parsed.mesh->parts.empty());
    EXPECT_NE(parsed.output.find("line 6: usemtl without a material name"), std::string::npos);
    EXPECT_NE(parsed.output.find("line 7: part without a name"), std::string::npos);
}

TEST(MeshParsing, PartsAreConsecutiveTriangleRuns) {
    auto parsed = parse(square +
                        "usemtl red\n"
                        "f 1//1 2//1 3//1\n"          // before any part: belongs to none
                        "o body extra words\n"
                        "f 1//1 2//1 3//1 4//1\n"
                        "o wing\n"
                        "f 1//1 3//1 4//1\n"
                        "o body\n"                     // replaces the earlier body
                        "f 2//1 3//1 4//1\n");
    const Mesh& mesh = *parsed.mesh;
    EXPECT_EQ(mesh.triangleCount, 5);
    ASSERT_EQ(mesh.parts.size(), 2u);
    EXPECT_EQ(mesh.part("wing")->firstTriangle, 3);
    EXPECT_EQ(mesh.part("wing")->triangleCount, 1);
    EXPECT_EQ(mesh.part("body")->firstTriangle, 4);
    EXPECT_EQ(mesh.part("body")->triangleCount, 1);
    EXPECT_EQ(mesh.part("extra"), nullptr);
    // File order of the surviving parts: wing first, then the later body.
    ASSERT_EQ(mesh.partOrder.size(), 2u);
    EXPECT_EQ(mesh.partOrder[0], mesh.part("wing"));
    EXPECT_EQ(mesh.partOrder[1], mesh.part("body"));
    EXPECT_FALSE(mesh.part("wing")->compiled) << "parsing must not touch GL";
}

class MeshCollision : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dInitODE2(0); }
    static void TearDownTestSuite() { dCloseODE(); }

    // The triangles ODE sees through a geometry built on the mesh's data.
    static std::vector<std::array<vector, 3>> trianglesOf(const Mesh& mesh) {
        dTriMeshDataID data = mesh.makeTriMeshData();
        std::vector<std::array<vector, 3>> triangles;
        if (!data) return triangles;
        dGeomID geom = dCreateTriMesh(nullptr, data, nullptr, nullptr, nullptr);
        for (int i = 0; i < dGeomTriMeshGetTriangleCount(geom); ++i) {
            dVector3 a, b, c;
            dGeomTriMeshGetTriangle(geom, i, &a, &b, &c);
            triangles.push_back({fromArray(a), fromArray(b), fromArray(c)});
        }
        dGeomDestroy(geom);
        dGeomTriMeshDataDestroy(data);
        return triangles;
    }
};

TEST_F(MeshCollision, UsesThePartMainWhenThereIsOne) {
    auto parsed = parse(square + "usemtl red\no tail\nf 1//1 2//1 3//1\no main\nf 1//1 3//1 4//1\n");
    auto triangles = trianglesOf(*parsed.mesh);
    ASSERT_EQ(triangles.size(), 1u);
    EXPECT_EQ(triangles[0][0], vector(0, 0, 0));
    EXPECT_EQ(triangles[0][1], vector(1, 1, 0));
    EXPECT_EQ(triangles[0][2], vector(0, 1, 0));
}

TEST_F(MeshCollision, UsesEveryTriangleWithoutAPartMain) {
    auto parsed = parse(square + "usemtl red\nf 1//1 2//1 3//1\nf 1//1 3//1 4//1\n");
    EXPECT_EQ(trianglesOf(*parsed.mesh).size(), 2u);
    EXPECT_EQ(parsed.mesh->collisionRange(), std::make_pair(0, 2));
}

TEST_F(MeshCollision, AnEmptyMeshGivesNoTriangleMesh) {
    for (const std::string& obj : {std::string(), square, square + "o main\no wing\nf 1//1 2//1 3//1\n"}) {
        auto parsed = parse(obj);
        testing::CaptureStdout out;
        EXPECT_EQ(parsed.mesh->makeTriMeshData(), nullptr);
        EXPECT_EQ(out.take(), "WARNING - mesh m has no triangles to collide with\r\n");
    }
}

// A flat grid of n by n squares, two triangles each: enough triangles that ODE's collision tree
// over them outweighs one geometry's own record many times.
std::string gridObj(int n) {
    std::string obj;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) obj += "v " + std::to_string(x) + " 0 " + std::to_string(z) + "\n";
    obj += "vn 0 1 0\nusemtl red\n";
    auto at = [n](int x, int z) { return std::to_string(z * (n + 1) + x + 1) + "//1"; };
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            obj += "f " + at(x, z) + " " + at(x, z + 1) + " " + at(x + 1, z + 1) + "\n";
            obj += "f " + at(x, z) + " " + at(x + 1, z + 1) + " " + at(x + 1, z) + "\n";
        }
    return obj;
}

TEST_F(MeshCollision, GeometriesOfOneMeshShareOneCollisionTreeThatOutlivesThem) {
    auto parsed = parse(gridObj(40));
    const Mesh& mesh = *parsed.mesh;
    const size_t before = testing::heapInUseBytes();
    std::unique_ptr<Geom> first = Geom::triMesh(nullptr, mesh);
    const size_t withOne = testing::heapInUseBytes();
    std::unique_ptr<Geom> second = Geom::triMesh(nullptr, mesh);
    const size_t withTwo = testing::heapInUseBytes();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(dGeomTriMeshGetData(first->id), mesh.sharedTriMeshData());
    EXPECT_EQ(dGeomTriMeshGetData(second->id), mesh.sharedTriMeshData());
    // The tree is built for the first geometry only.
    EXPECT_LT(withTwo - withOne, (withOne - before) / 10);

    // The geometries do not take the data with them: one made after both are gone finds it
    // still there, unchanged, and builds nothing.
    first.reset();
    second.reset();
    const size_t withNone = testing::heapInUseBytes();
    std::unique_ptr<Geom> third = Geom::triMesh(nullptr, mesh);
    EXPECT_EQ(dGeomTriMeshGetData(third->id), mesh.sharedTriMeshData());
    EXPECT_LT(testing::heapInUseBytes() - withNone, (withOne - before) / 10);
    EXPECT_EQ(dGeomTriMeshGetTriangleCount(third->id), 40 * 40 * 2);
}

TEST_F(MeshCollision, AMeshWithoutTrianglesSharesNoDataAndWarnsOnce) {
    auto parsed = parse(square);
    testing::CaptureStdout out;
    EXPECT_EQ(parsed.mesh->sharedTriMeshData(), nullptr);
    EXPECT_EQ(Geom::triMesh(nullptr, *parsed.mesh), nullptr);
    EXPECT_EQ(out.take(), "WARNING - mesh m has no triangles to collide with\r\n");
}

TEST(MeshCache, MissingFilesAreReportedAndNotCached) {
    testing::TempDir dir;
    testing::CaptureStdout out;
    EXPECT_EQ(getMesh("nosuchmesh"), nullptr);
    EXPECT_EQ(getMesh("nosuchmesh"), nullptr);
    EXPECT_EQ(out.take(),
              "Loading mesh nosuchmesh\r\nError, file not found: meshes/nosuchmesh.obj\n"
              "Loading mesh nosuchmesh\r\nError, file not found: meshes/nosuchmesh.obj\n");
}

TEST(MeshCache, LoadsOnceByName) {
    testing::TempDir dir;
    dir.write("meshes/cached.obj", square + "usemtl red\no main\nf 1//1 2//1 3//1\n");
    dir.write("meshes/cached.mtl", redMaterial);
    testing::CaptureStdout out;
    Mesh* first = getMesh("cached");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(getMesh("cached"), first);
    EXPECT_EQ(out.take(), "Loading mesh cached\r\nMesh cached loaded, with 1 triangles and 1 submeshes\r\n");
}

}  // namespace
}  // namespace zelmora
