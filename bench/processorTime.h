// Processor time, the measure that a shared machine's load stretches least: the wall clock
// waits for other people's work, the processor time of a frame is mostly its own.
#pragma once

#include <sys/resource.h>

namespace zelmora {

// In milliseconds, of the whole process (the renderer's threads too) with RUSAGE_SELF, or of
// the calling thread alone with RUSAGE_THREAD.
inline double processorMilliseconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

}  // namespace zelmora
