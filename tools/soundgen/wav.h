// Writes a sound as the game's sound system reads it: a mono, 16-bit PCM WAV file.
#pragma once

#include <string>

#include "signal.h"

namespace zelmora::soundgen {

bool writeWav(const std::string& path, const Signal& s);

}  // namespace zelmora::soundgen
