#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "flight/aircraft.h"
#include "flight/resources.h"
#include "framework/entity.h"
#include "framework/globals.h"
#include "framework/mesh.h"
#include "framework/physics.h"
#include "fuzzing.h"

namespace {

// A closed box, so that every fuzzed type has a collision mesh and can be built and flown.
zelmora::Mesh* boxMesh() {
    static zelmora::Mesh* mesh = new zelmora::Mesh(
        "fuzz_box",
        "o main\nv -3 -1 -4\nv 3 -1 -4\nv -3 1 -4\nv 3 1 -4\nv -3 -1 4\nv 3 -1 4\nv -3 1 4\n"
        "v 3 1 4\nvn 0 1 0\nf 1//1 3//1 4//1 2//1\nf 5//1 6//1 8//1 7//1\nf 1//1 2//1 6//1 5//1\n"
        "f 3//1 7//1 8//1 4//1\nf 1//1 5//1 7//1 3//1\nf 2//1 4//1 8//1 6//1\n");
    return mesh;
}

}  // namespace

// The input is an ".ac" file. Whatever it says, the aircraft it makes must fly without NaN.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zelmora;
    fuzzing::enterScratchDirectory();
    static World* world = new World(0.01f);
    AircraftResource resource;
    readAircraftResource(resource, std::string(reinterpret_cast<const char*>(data), size));
    resource.mesh = boxMesh();
    if (Aircraft* aircraft = createAircraft(resource)) {
        aircraft->setPosition({0, 500, 0});
        aircraft->setSpeed(80);
        // The dead stay until the clear below, so that the aircraft can still be checked.
        for (int frame = 0; frame < 5; ++frame) world->simulate(0.02f);
        // An aircraft flung out of the world is taken out of it; one still flying is finite.
        if (aircraft->alive && (!isFinite(aircraft->position()) || !isFinite(aircraft->velocity())))
            std::abort();
    }
    world->clear();
    return 0;
}
