// The image generator: writes every picture the game reads from "graphics/" into the directory
// given as its only argument. The same bytes come out on every run.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "board.h"
#include "chalkPictures.h"
#include "chart.h"
#include "hudSprites.h"
#include "panel.h"
#include "world.h"

namespace {

using namespace zelmora::imagegen;

// One row of the work list: main calls make for the picture and picks the file format from the
// ending of name.
struct Output {
    std::string name;
    std::function<Image()> make;
    // Reaches only writePng; the .bmp row's value has no effect.
    bool alpha;
};

// The rows hold functions, not finished pictures, so each image is drawn when main reaches its row
// and freed before the next.
std::vector<Output> outputs() {
    return {
        {"instruments.png", instrumentPanel, true},
        {"clockface.png", clockFace, true},
        {"circles.png", targetCircles, true},
        {"cross_sight.png", crossSight, true},
        {"diamond_sight.png", diamondSight, true},
        {"circle_sight.png", circleSight, true},
        {"sharp_circle.png", sharpCircle, true},
        {"gradient.png", skyGradient, false},
        {"grit.png", grit, false},
        {"new_terrain.bmp", cloudHeights, false},
        {"board.png", chalkBoard, false},
        {"map.png", missionChart, true},
        {"blob_cross.png", blobCross, true},
        {"chalk_vampire.png", chalkVampire, true},
        {"chalk_meteor.png", chalkMeteor, true},
        {"chalk_yak.png", chalkYak, true},
        {"chalk_sukhoi.png", chalkSukhoi, true},
        {"chalk_bomber.png", chalkBomber, true},
        {"chalk_airship.png", chalkAirship, true},
        {"chalk_up_arrow.png", chalkUpArrow, true},
        {"chalk_right_arrow.png", chalkRightArrow, true},
        {"chalk_up_right_arrow.png", chalkUpRightArrow, true},
        {"chalk_short_left_arrow.png", chalkShortLeftArrow, true},
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: imagegen <directory>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    // Creates missing parents too and accepts an existing directory; a failure throws and ends the
    // run before any drawing.
    std::filesystem::create_directories(dir);
    int failures = 0;
    for (const Output& o : outputs()) {
        const Image image = o.make();
        const std::string path = (dir / o.name).string();
        // The length test comes first because size() - 4 is unsigned and would wrap for a shorter
        // name. "new_terrain.bmp" has 15 characters, so substr(11) gives ".bmp".
        const bool bmp = o.name.size() > 4 && o.name.substr(o.name.size() - 4) == ".bmp";
        if (!(bmp ? image.writeBmp(path) : image.writePng(path, o.alpha))) {
            std::fprintf(stderr, "imagegen: cannot write %s\n", path.c_str());
            // Counting instead of returning lets the remaining pictures still be written.
            ++failures;
        }
    }
    // Exit status 1 means at least one write failed; 2 is kept for wrong usage.
    return failures == 0 ? 0 : 1;
}
