// Where a benchmark program writes its figures: the game's own printing (load messages, script
// echoes, removals) goes to /dev/null from construction on, so that only the figures reach
// standard output, while the printing itself is still done and timed as in the game.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>

namespace zelmora {

// Writes straight to a descriptor of the original standard output. It shares that output's
// file position, so that lines written by others to the same file (a runner's headings) are
// neither overwritten nor overwrite these.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd) : fd(fd) {}
    ~DescriptorBuffer() override { close(fd); }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        char byte = traits_type::to_char_type(c);
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::streamsize written = 0;
        while (written < n) {
            ssize_t r = write(fd, s + written, static_cast<size_t>(n - written));
            if (r <= 0) break;
            written += r;
        }
        return written;
    }

private:
    int fd;
};

// One headline figure for the table that `make bench` prints after all its programs: a line
// "key<TAB>value" appended to the file that ZELMORA_BENCH_SUMMARY names (tools/run-benchmarks
// sets it and knows each key's label and goal). Nothing when the program runs alone.
inline void summarise(const std::string& key, const std::string& value) {
    const char* file = std::getenv("ZELMORA_BENCH_SUMMARY");
    if (!file || !*file) return;
    std::ofstream out(file, std::ios::app);
    out << key << '\t' << value << '\n';
}

// A figure as the table shows it: `format` takes the one number.
inline std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

class Figures {
public:
    Figures() : buffer(setOutputAside(terminal)), stream(&buffer) {}

    std::ostream& out() { return stream; }
    // The figures go to a terminal (colour is welcome).
    bool terminal = false;

private:
    static int setOutputAside(bool& terminal) {
        std::fflush(stdout);
        int saved = dup(STDOUT_FILENO);
        int null = open("/dev/null", O_WRONLY);
        if (saved < 0 || null < 0) throw std::runtime_error("Could not set the program's own output aside");
        terminal = isatty(saved);
        dup2(null, STDOUT_FILENO);
        close(null);
        return saved;
    }

    DescriptorBuffer buffer;
    std::ostream stream;
};

}  // namespace zelmora
