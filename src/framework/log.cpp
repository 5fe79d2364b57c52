#include "framework/log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace zelmora {

namespace {
std::FILE* logFile = nullptr;
std::function<void(const std::string&)> consoleSink;

// A log that cannot be written (a full disk) is said once, on standard error, and then left
// alone: the messages go on to standard output.
void logFailed(const char* what) {
    std::fprintf(stderr, "Could not %s log.txt (%s); messages go to standard output only\n", what,
                 std::strerror(errno));
    if (logFile) std::fclose(logFile);
    logFile = nullptr;
}

void writeLog(const std::string& text) {
    if (!logFile) return;
    if (std::fwrite(text.data(), 1, text.size(), logFile) != text.size() || std::fflush(logFile) != 0)
        logFailed("write");
}
}  // namespace

void openLog() {
    if (logFile) std::fclose(logFile);
    logFile = std::fopen("log.txt", "wb");
    if (!logFile) logFailed("create");
}

void closeLog() {
    if (logFile) std::fclose(logFile);
    logFile = nullptr;
}

void print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    writeLog(text);
    if (consoleSink) consoleSink(text);
}

void printLine(const std::string& text) { print(text + "\r\n"); }

void setConsoleSink(std::function<void(const std::string&)> sink) { consoleSink = std::move(sink); }

std::string toString(int32_t n) { return std::to_string(n); }
std::string toString(uint32_t n) { return std::to_string(n); }
std::string toString(int64_t n) { return std::to_string(n); }
std::string toString(uint64_t n) { return std::to_string(n); }

std::string toString(double f) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", f);
    std::string text = buffer;
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    return text;
}

std::string toString(float f) { return toString(static_cast<double>(f)); }

std::string toString(vector v) {
    return "(" + toString(v.x) + " " + toString(v.y) + " " + toString(v.z) + ")";
}

}  // namespace zelmora
