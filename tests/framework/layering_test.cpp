// The layers include one way only: framework, flight, pilots, presentation, game, each built on
// the ones before it and on nothing after it. The tests mirror the sources and keep the same
// rule, so that a test of a lower layer cannot lean on a higher one either. Each include is
// resolved the way the compiler does (beside the including file, then the include folders), so
// a relative path or a same-named file elsewhere cannot slip past.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/testing.h"

namespace zelmora {
namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 5> layers = {"framework", "flight", "pilots", "presentation", "game"};

// The rank of a file of ours by where it lives, or none for a file outside the layered trees.
// The tests' shared helpers serve every test program, so they sit with the framework; the soak
// test and the long flights play whole missions, so they sit with the game; main is the game's.
std::optional<int> layerOf(const fs::path& relative) {
    auto part = relative.begin();
    if (part == relative.end()) return std::nullopt;
    const std::string tree = part->string();
    // The generators' image writer keeps the tests' pictures: it includes nothing of the game.
    if (tree == "tools" && relative.generic_string() == "tools/imagegen/image.h") return 0;
    if (tree != "src" && tree != "tests") return std::nullopt;
    if (++part == relative.end()) return std::nullopt;
    const std::string folder = part->string();
    if (tree == "src" && folder == "main.cpp") return int(layers.size()) - 1;
    if (tree == "tests" && folder == "support") return 0;
    if (tree == "tests" && (folder == "soak" || folder == "long")) return int(layers.size()) - 1;
    const auto* found = std::find(layers.begin(), layers.end(), folder);
    if (found == layers.end()) return std::nullopt;
    return int(found - layers.begin());
}

std::string layerName(int rank) { return layers[std::size_t(rank)]; }

// One include that breaks the rule, written "file:line: text".
struct Breach {
    std::string file;  // relative to the root, with '/'
    int line = 0;
    std::string included;
    std::string why;
};

// Where the compiler finds a quoted include of `file`: beside it, then in src/, then (for the
// tests) in tests/. Every match is returned, so that a name that means two files is caught.
std::vector<fs::path> resolve(const fs::path& root, const fs::path& file, const std::string& name) {
    std::vector<fs::path> places{(root / file).parent_path(), root / "src"};
    if (file.begin()->string() == "tests") {
        places.push_back(root / "tests");
        places.push_back(root / "tools");
    }
    std::vector<fs::path> found;
    for (const fs::path& place : places) {
        std::error_code error;
        const fs::path candidate = fs::weakly_canonical(place / name, error);
        if (error || !fs::is_regular_file(candidate)) continue;
        if (std::find(found.begin(), found.end(), candidate) == found.end()) found.push_back(candidate);
    }
    return found;
}

std::vector<Breach> includeBreaches(const fs::path& root) {
    const fs::path base = fs::weakly_canonical(root);
    std::vector<Breach> breaches;
    const std::regex quoted(R"(^\s*#\s*include\s*"([^"]+)\")");
    const std::regex angled(R"(^\s*#\s*include\s*<([^>]+)>)");
    for (const char* tree : {"src", "tests"}) {
        if (!fs::is_directory(base / tree)) continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(base / tree)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) {
                files.push_back(fs::relative(entry.path(), base));
            }
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const std::optional<int> own = layerOf(file);
            std::ifstream in(base / file);
            std::string text;
            int line = 0;
            while (std::getline(in, text)) {
                ++line;
                std::smatch match;
                const std::string where = file.generic_string();
                if (std::regex_search(text, match, angled)) {
                    // A file of ours reached through the system search path hides its layer.
                    const std::string name = match[1];
                    const std::string first = fs::path(name).begin()->string();
                    if (std::find(layers.begin(), layers.end(), first) != layers.end()) {
                        breaches.push_back({where, line, name, "one of ours included as a system header"});
                    }
                    continue;
                }
                if (!std::regex_search(text, match, quoted)) continue;
                const std::string name = match[1];
                const std::vector<fs::path> targets = resolve(base, file, name);
                if (targets.empty()) {
                    breaches.push_back({where, line, name, "names no file of ours"});
                    continue;
                }
                if (targets.size() > 1) {
                    breaches.push_back({where, line, name, "names more than one file"});
                    continue;
                }
                const fs::path target = fs::relative(targets.front(), base);
                if (file.begin()->string() == "src" && target.begin()->string() != "src") {
                    breaches.push_back({where, line, name, "the game's code includes " + target.generic_string()});
                    continue;
                }
                const std::optional<int> theirs = layerOf(target);
                if (!own || !theirs) {
                    breaches.push_back({where, line, name, "outside the layers (" + target.generic_string() + ")"});
                    continue;
                }
                if (*theirs > *own) {
                    breaches.push_back({where, line, name, layerName(*own) + " includes " + layerName(*theirs)});
                }
            }
        }
    }
    return breaches;
}

std::string describe(const std::vector<Breach>& breaches) {
    std::string out;
    for (const Breach& b : breaches) {
        out += b.file + ":" + std::to_string(b.line) + ": \"" + b.included + "\": " + b.why + "\n";
    }
    return out;
}

TEST(Layering, EveryIncludeOfTheSourcesAndTestsGoesDown) {
    const std::vector<Breach> breaches = includeBreaches(testing::sourceDir());
    EXPECT_TRUE(breaches.empty()) << describe(breaches);
}

// The check itself: a small tree with one include of each kind.
TEST(Layering, TheCheckFindsUpwardSidewaysAndUnknownIncludes) {
    testing::TempDir dir;
    dir.write("src/framework/utils.h", "#pragma once\n");
    dir.write("src/flight/aircraft.h", "#include \"framework/utils.h\"\n");
    dir.write("src/flight/aircraft.cpp", "#include \"flight/aircraft.h\"\n#include \"aircraft.h\"\n");
    dir.write("src/pilots/ai.h", "#include \"flight/aircraft.h\"\n");
    dir.write("src/presentation/scene.h", "#include \"pilots/ai.h\"\n");
    dir.write("src/game/zelmora.h", "#include \"presentation/scene.h\"\n");
    dir.write("src/main.cpp", "#include \"game/zelmora.h\"\n");
    dir.write("tests/support/testing.h", "#include \"framework/utils.h\"\n");
    dir.write("tests/flight/flight_world.h", "#include \"flight/aircraft.h\"\n#include \"support/testing.h\"\n");
    dir.write("tests/pilots/ai_test.cpp", "#include \"flight/flight_world.h\"\n#include \"pilots/ai.h\"\n");
    ASSERT_EQ(describe(includeBreaches(dir.path())), "");

    dir.write("src/flight/cannon.cpp",
              "#include \"presentation/scene.h\"\n"   // up two layers
              "  #  include \"pilots/ai.h\"\n"        // up, however it is spaced
              "#include \"../game/zelmora.h\"\n"     // up, by a relative path
              "#include <pilots/ai.h>\n"             // ours, through the system search path
              "#include \"../../tests/flight/flight_world.h\"\n"  // a test helper
              "#include \"flight/missing.h\"\n"       // nothing of ours
              "#include <vector>\n");
    dir.write("tests/flight/cannon_test.cpp", "#include \"pilots/ai.h\"\n#include \"flight/aircraft.h\"\n");
    dir.write("tests/support/testWindow.h", "#include \"flight/aircraft.h\"\n");
    dir.write("tests/presentation/scene_test.cpp", "#include \"game/zelmora.h\"\n");
    EXPECT_EQ(describe(includeBreaches(dir.path())),
              "src/flight/cannon.cpp:1: \"presentation/scene.h\": flight includes presentation\n"
              "src/flight/cannon.cpp:2: \"pilots/ai.h\": flight includes pilots\n"
              "src/flight/cannon.cpp:3: \"../game/zelmora.h\": flight includes game\n"
              "src/flight/cannon.cpp:4: \"pilots/ai.h\": one of ours included as a system header\n"
              "src/flight/cannon.cpp:5: \"../../tests/flight/flight_world.h\": the game's code includes "
              "tests/flight/flight_world.h\n"
              "src/flight/cannon.cpp:6: \"flight/missing.h\": names no file of ours\n"
              "tests/flight/cannon_test.cpp:1: \"pilots/ai.h\": flight includes pilots\n"
              "tests/presentation/scene_test.cpp:1: \"game/zelmora.h\": presentation includes game\n"
              "tests/support/testWindow.h:1: \"flight/aircraft.h\": framework includes flight\n");
}

}  // namespace
}  // namespace zelmora
