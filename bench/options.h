// The options of a benchmark program that plays the game itself: switches ("--counts") and
// options with a value, written "--frames=300" or "--frames 300". Anything else is refused with
// a message, so that a mistyped option never runs a different measurement than the one asked
// for. Google Benchmark's own flags ("--benchmark_..."), which `make bench` hands every
// program, mean nothing to a played game and are let through.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelmora {

struct OptionSpec {
    std::string name;  // with its dashes: "--frames"
    bool takesNumber = false;  // a whole number of at least 1; otherwise a switch
};

// What the arguments asked for: the switches given, and the numbers of the options given.
struct BenchOptions {
    std::map<std::string, int> given;  // a switch as 0

    [[nodiscard]] bool has(const std::string& name) const { return given.count(name) > 0; }
    [[nodiscard]] int number(const std::string& name, int otherwise) const {
        auto found = given.find(name);
        return found == given.end() ? otherwise : found->second;
    }
};

// An option's value: a whole number of at least 1, nothing after it.
inline int optionNumber(const std::string& name, const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || value < 1 || value > 1000000000L)
        throw std::invalid_argument(name + " takes a whole number of at least 1, not \"" + text + "\"");
    return static_cast<int>(value);
}

// The arguments after the program's name, read against `specs`; throws std::invalid_argument
// saying what is wrong.
inline BenchOptions parseBenchOptions(int argc, char** argv, const std::vector<OptionSpec>& specs) {
    BenchOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--benchmark_", 0) == 0) continue;
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& s : specs)
            if (s.name == name) spec = &s;
        if (!spec) throw std::invalid_argument("unknown option \"" + arg + "\"");
        if (options.has(name)) throw std::invalid_argument(name + " is given twice");
        if (!spec->takesNumber) {
            if (equals != std::string::npos) throw std::invalid_argument(name + " takes no value");
            options.given[name] = 0;
        } else if (equals != std::string::npos) {
            options.given[name] = optionNumber(name, arg.substr(equals + 1));
        } else {
            if (i + 1 >= argc) throw std::invalid_argument(name + " needs a number after it");
            options.given[name] = optionNumber(name, argv[++i]);
        }
    }
    return options;
}

// "Options: --frames N, --counts" for the message after a refusal.
inline std::string optionsList(const std::vector<OptionSpec>& specs) {
    std::string list = "Options:";
    for (size_t i = 0; i < specs.size(); ++i)
        list += (i ? ", " : " ") + specs[i].name + (specs[i].takesNumber ? " N" : "");
    return specs.empty() ? "It takes no options." : list;
}

// The main of a played benchmark: its options read first, a refusal said on standard error with
// the options it knows and exit status 2; an error that escapes the run is said and fails it.
template <class Run>
int benchMainWithOptions(int argc, char** argv, const std::vector<OptionSpec>& specs, Run run) {
    BenchOptions options;
    try {
        options = parseBenchOptions(argc, argv, specs);
    } catch (const std::invalid_argument& refused) {
        std::fprintf(stderr, "%s: %s\n%s\n", argc > 0 ? argv[0] : "benchmark", refused.what(), optionsList(specs).c_str());
        return 2;
    }
    try {
        return run(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return 1;
}

}  // namespace zelmora
