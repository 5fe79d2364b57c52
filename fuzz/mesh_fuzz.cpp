#include <ode/ode.h>

#include <cstdint>

#include "framework/mesh.h"
#include "fuzzing.h"

// The input is an ".obj" text, a NUL byte, then its ".mtl" text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool odeReady = (dInitODE(), true);
    (void)odeReady;
    zelmora::fuzzing::enterScratchDirectory();
    auto [obj, mtl] = zelmora::fuzzing::splitInput(data, size);
    zelmora::fuzzing::writeFile("meshes/fuzzed.mtl", mtl);
    zelmora::Mesh mesh("fuzzed", obj);
    if (dxTriMeshData* tri = mesh.makeTriMeshData()) {
        dGeomID geom = dCreateTriMesh(nullptr, tri, nullptr, nullptr, nullptr);
        dGeomDestroy(geom);
        dGeomTriMeshDataDestroy(tri);
    }
    return 0;
}
