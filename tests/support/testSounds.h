// Small WAV files for the sound and music tests, written by the tests themselves.
#pragma once

#include <cstdint>
#include <string>

namespace zelmora::testing {

// The bytes of a PCM WAV file: `seconds` of a 440 Hz tone at `rate` frames per second, with
// 8-bit (unsigned) or 16-bit (signed) samples and any number of channels.
std::string wavFile(float seconds, int32_t channels = 1, int32_t bits = 16, int32_t rate = 8000);

}  // namespace zelmora::testing
