// Ogg Vorbis encoding of a stereo piece, with a fixed stream serial number so that the same
// samples give the same file on every build.
#pragma once

#include <string>

#include "synth.h"

namespace zelmora::soundgen {

bool writeOggVorbis(const std::string& path, const Stereo& music, int rate, const std::string& title);

}  // namespace zelmora::soundgen
