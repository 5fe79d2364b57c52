#include "wav.h"

#include <sndfile.h>

#include <cstdio>

namespace zelmora::soundgen {

bool writeWav(const std::string& path, const Signal& s) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "soundgen: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    // Samples at full scale become 32767 rather than wrapping round.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const sf_count_t written = sf_write_float(file, s.data(), static_cast<sf_count_t>(s.size()));
    const bool ok = written == static_cast<sf_count_t>(s.size());
    if (!ok) std::fprintf(stderr, "soundgen: short write to %s: %s\n", path.c_str(), sf_strerror(file));
    return sf_close(file) == 0 && ok;
}

}  // namespace zelmora::soundgen
