#include "support/testSounds.h"

#include <cmath>

namespace zelmora::testing {

namespace {

void putLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

}  // namespace

std::string wavFile(float seconds, int32_t channels, int32_t bits, int32_t rate) {
    const auto frames = static_cast<uint32_t>(seconds * static_cast<float>(rate));
    const uint32_t blockAlign = static_cast<uint32_t>(channels * bits / 8);
    std::string samples;
    for (uint32_t i = 0; i < frames; ++i) {
        const double wave = std::sin(2.0 * M_PI * 440.0 * i / rate) * 0.5;
        for (int32_t c = 0; c < channels; ++c) {
            if (bits == 8) putLittleEndian(samples, static_cast<uint32_t>(128 + wave * 127), 1);
            else
                putLittleEndian(samples, static_cast<uint32_t>(static_cast<int16_t>(wave * 32767)), 2);
        }
    }
    std::string out = "RIFF";
    putLittleEndian(out, 36 + static_cast<uint32_t>(samples.size()), 4);
    out += "WAVEfmt ";
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2);  // PCM
    putLittleEndian(out, static_cast<uint32_t>(channels), 2);
    putLittleEndian(out, static_cast<uint32_t>(rate), 4);
    putLittleEndian(out, static_cast<uint32_t>(rate) * blockAlign, 4);
    putLittleEndian(out, blockAlign, 2);
    putLittleEndian(out, static_cast<uint32_t>(bits), 2);
    out += "data";
    putLittleEndian(out, static_cast<uint32_t>(samples.size()), 4);
    return out + samples;
}

}  // namespace zelmora::testing
