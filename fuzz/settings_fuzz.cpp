#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zelmora::resetSettings();
    zelmora::applySettings(std::string(reinterpret_cast<const char*>(data), size));
    // Whatever the file says, the window is never asked for a size that divides by zero.
    if (zelmora::Settings::width <= 0 || zelmora::Settings::height <= 0) std::abort();
    return 0;
}
