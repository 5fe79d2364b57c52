// An X server of the test's own (Xvfb, 1280 by 800), for tests that run beside each other, each
// with its own screen, keyboard and mouse; it stops with the object.
#pragma once

#include <sys/types.h>

#include <string>

namespace zelmora::testing {

class PrivateDisplay {
public:
    // Throws when no server could be started.
    PrivateDisplay();
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // For DISPLAY, e.g. ":123".
    std::string name;

private:
    pid_t pid_ = -1;
};

}  // namespace zelmora::testing
