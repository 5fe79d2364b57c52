// Runs one measurement in a child process of its own, so that nothing the measurement loads or
// caches is warm from an earlier one (a fresh start, a first window), and a failure cannot take
// the benchmark program with it.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace zelmora {

// `measure` hands back up to `count` figures through a pipe; all -1 when the child failed.
inline std::vector<double> inChild(const std::function<std::vector<double>()>& measure, size_t count = 4) {
    const std::vector<double> failed(count, -1);
    int ends[2];
    if (pipe(ends) != 0) return failed;
    const ssize_t bytes = static_cast<ssize_t>(count * sizeof(double));
    pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return failed;
    }
    if (child == 0) {
        close(ends[0]);
        std::vector<double> figures = measure();
        figures.resize(count, -1);
        _exit(write(ends[1], figures.data(), static_cast<size_t>(bytes)) == bytes ? 0 : 1);
    }
    close(ends[1]);
    std::vector<double> figures(count, -1);
    ssize_t got = 0;
    while (got < bytes) {
        ssize_t r = read(ends[0], reinterpret_cast<char*>(figures.data()) + got, static_cast<size_t>(bytes - got));
        if (r <= 0) break;
        got += r;
    }
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got != bytes || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return failed;
    return figures;
}

}  // namespace zelmora
