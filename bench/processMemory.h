// The memory of this process as the kernel counts it: the peak resident size, and what is
// resident now, grouped by what it belongs to (the heap, each library, the program).
#pragma once

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zelmora {

// A "Key:   123 kB" line of /proc/self/status, in MiB; -1 when missing.
inline double statusMiB(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
    return -1;
}

inline double peakResidentMiB() { return statusMiB("VmHWM"); }
inline double residentMiB() { return statusMiB("VmRSS"); }

// Resident MiB of every mapping of /proc/self/smaps, summed by file name (without its folder
// and version), "[heap]", "[stack]" and "anonymous"; the largest first.
inline std::vector<std::pair<std::string, double>> residentByOwner() {
    std::ifstream smaps("/proc/self/smaps");
    std::map<std::string, double> owners;
    std::string line, owner = "anonymous";
    while (std::getline(smaps, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "Rss:") {
            double kb = 0;
            words >> kb;
            owners[owner] += kb / 1024.0;
            continue;
        }
        // A mapping's header starts with its address range; its last field, if any, names it.
        if (first.find('-') == std::string::npos || first.back() == ':') continue;
        std::string field, name;
        for (int i = 0; i < 4 && words >> field; ++i) {
        }
        std::getline(words, name);
        name.erase(0, name.find_first_not_of(' '));
        if (name.empty()) {
            owner = "anonymous";
            continue;
        }
        name = name.substr(name.find_last_of('/') + 1);
        if (size_t so = name.find(".so"); so != std::string::npos) name = name.substr(0, so + 3);
        owner = name;
    }
    std::vector<std::pair<std::string, double>> list(owners.begin(), owners.end());
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return list;
}

}  // namespace zelmora
