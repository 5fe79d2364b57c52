// The image generator: writes every picture the game reads into the directory given.
#include <cstdio>
#include <filesystem>
#include <string>

namespace zelmora::imagegen {
bool writeAll(const std::string& dir);
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: imagegen <directory>\n");
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    if (!zelmora::imagegen::writeAll(argv[1])) {
        std::fprintf(stderr, "imagegen: could not write the images\n");
        return 1;
    }
    return 0;
}
