// What reading text costs: command lines against the game's whole command table (one line per
// entry, and every line of the shipped scripts), the shipped aircraft types and the shipped
// meshes with their materials. Runs from the run directory, where the data tree is.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "benchmarkMain.h"
#include "flight/resources.h"
#include "framework/mesh.h"
#include "framework/parser.h"
#include "framework/utils.h"
#include "game/consoleCommands.h"

namespace zelmora {
namespace {

// A line every entry of the table accepts: a sample value for each letter of its signature.
std::string sampleLine(const CommandEntry& entry) {
    std::string line = entry.name;
    for (char letter : entry.signature) {
        switch (letter) {
            case 'f': line += " 12.5"; break;
            case 'i': line += " 3"; break;
            case 'v': line += " (-9000 1500 1500)"; break;
            default: line += " meteor"; break;
        }
    }
    return line;
}

// The files of one folder of the data tree with that extension, in name order.
std::vector<std::filesystem::path> dataFiles(const std::string& folder, const std::string& extension) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error))
        if (item.path().extension() == extension) files.push_back(item.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string fileText(const std::filesystem::path& path) {
    bool found = false;
    return readFile(path.string(), found);
}

void runLines(benchmark::State& state, const std::vector<std::string>& lines) {
    const CommandTable& table = commandTable();
    size_t bytes = 0;
    for (const std::string& line : lines) bytes += line.size();
    for (auto _ : state) {
        for (const std::string& line : lines) {
            CommandArgs args;
            CommandEntry entry = parseCommand(line, table, args);
            benchmark::DoNotOptimize(entry.name.data());
            benchmark::DoNotOptimize(args.floats.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["lines"] = static_cast<double>(lines.size());
    state.counters["per_line"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(lines.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Entries of one name are tried in table order, so a "rename" of one word is tried three
// times; one line per entry measures every such path.
void BM_CommandTable(benchmark::State& state) {
    std::vector<std::string> lines;
    for (const CommandEntry& entry : commandTable()) lines.push_back(sampleLine(entry));
    runLines(state, lines);
}
BENCHMARK(BM_CommandTable)->Unit(benchmark::kMicrosecond);

// What a mission's set-up parses: every line of every shipped script, comments and all.
void BM_ScriptLines(benchmark::State& state) {
    std::vector<std::string> lines;
    for (const auto& path : dataFiles("scripts", ".txt"))
        for (const std::string& line : splitTextLines(fileText(path)))
            if (!line.empty()) lines.push_back(line);
    if (lines.empty()) {
        state.SkipWithError("no files in scripts/: run from the run directory");
        return;
    }
    runLines(state, lines);
}
BENCHMARK(BM_ScriptLines)->Unit(benchmark::kMicrosecond);

void readResource(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        AircraftResource resource;
        readAircraftResource(resource, text);
        benchmark::DoNotOptimize(resource.wings.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The material file is read from meshes/ by the constructor as the game reads it.
void readMesh(benchmark::State& state, const std::string& name, const std::string& text) {
    for (auto _ : state) {
        Mesh mesh(name, text);
        benchmark::DoNotOptimize(mesh.triangleVertices.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void missingData(benchmark::State& state, const std::string& folder) {
    state.SkipWithError(("no files in " + folder + "/: run from the run directory").c_str());
}

// One benchmark per shipped file, named after it.
void registerDataBenchmarks() {
    const auto types = dataFiles("aircraft", ".ac");
    for (const auto& path : types)
        benchmark::RegisterBenchmark(("BM_AircraftResource/" + path.stem().string()).c_str(), readResource,
                                     fileText(path))
            ->Unit(benchmark::kMicrosecond);
    if (types.empty()) benchmark::RegisterBenchmark("BM_AircraftResource", missingData, std::string("aircraft"));
    const auto meshes = dataFiles("meshes", ".obj");
    for (const auto& path : meshes)
        benchmark::RegisterBenchmark(("BM_Mesh/" + path.stem().string()).c_str(), readMesh,
                                     path.stem().string(), fileText(path))
            ->Unit(benchmark::kMicrosecond);
    if (meshes.empty()) benchmark::RegisterBenchmark("BM_Mesh", missingData, std::string("meshes"));
}

}  // namespace
}  // namespace zelmora

int main(int argc, char** argv) {
    zelmora::registerDataBenchmarks();
    return zelmora::runBenchmarks(argc, argv);
}
