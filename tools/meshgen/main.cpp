// The mesh generator: writes every mesh the game reads into the directory given as its first
// argument. With "--report" it prints the hinges, wheels and hook points, for the aircraft files.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "aircraft.h"
#include "parts.h"
#include "world.h"

int main(int argc, char** argv) {
    using namespace zelmora::meshgen;
    if (argc < 2) {
        std::fprintf(stderr, "usage: meshgen <directory> [--report]\n");
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    std::vector<Mesh> meshes = aircraftMeshes();
    for (auto& m : islandMeshes()) meshes.push_back(std::move(m));
    for (auto& m : effectMeshes()) meshes.push_back(std::move(m));
    int failures = 0;
    for (const Mesh& m : meshes) {
        for (const auto& problem : m.write(argv[1])) {
            std::fprintf(stderr, "meshgen: %s\n", problem.c_str());
            ++failures;
        }
    }
    for (const auto& problem : skySphere().write(argv[1], true)) {
        std::fprintf(stderr, "meshgen: %s\n", problem.c_str());
        ++failures;
    }
    if (argc > 2 && std::strcmp(argv[2], "--report") == 0) {
        std::fputs(report().text().c_str(), stdout);
    }
    return failures == 0 ? 0 : 1;
}
