// The sound generator: writes every sound effect the game reads from "sound/" and the title
// music into the directory given as its only argument. The same bytes come out on every run.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "effects.h"
#include "engines.h"
#include "score.h"
#include "synth.h"
#include "vorbis.h"
#include "wav.h"

namespace {

using namespace zelmora::soundgen;

struct Effect {
    std::string name;
    std::function<Signal()> make;
};

std::vector<Effect> effects() {
    std::vector<Effect> out = {
        {"sine", sineTone},
        {"87529__Wexlarmond4_01448_distant_big_explosion_2", distantExplosion},
        {"wind_whistle", windOverWing},
        {"jet2", jetEngine},
        {"piston", pistonEngine},
        {"squelch", radioSquelch},
    };
    for (int v = 1; v <= 3; ++v) out.push_back({"gun" + std::to_string(v), [v] { return gunReport(v); }});
    for (int v = 1; v <= 5; ++v) {
        out.push_back({std::to_string(79657 + v) + "_pendulaxon_grenade_" + std::to_string(v),
                       [v] { return nearExplosion(v); }});
    }
    for (int v = 1; v <= 4; ++v) out.push_back({"long_chalk" + std::to_string(v), [v] { return longChalk(v); }});
    for (int v = 1; v <= 2; ++v) out.push_back({"short_chalk" + std::to_string(v), [v] { return shortChalk(v); }});
    return out;
}

// The title music is played by the mixer, which runs at this rate.
constexpr int musicRate = 44100;

bool writeTitleMusic(const std::filesystem::path& dir) {
    OggVorbisWriter ogg;
    if (!ogg.open((dir / "Brenn-uranus.ogg").string(), musicRate, "Zelmora")) return false;
    // The level was measured once: the synthesisers' sum is about 26 dB below full scale, and the
    // piece is wanted at about -18 dB RMS, with the few loud hits limited.
    const Mastering mastering{2.4f, 0.89f, 0.25f};
    const bool played = playScore(titleScore(), SOUNDGEN_SOUND_FONT, musicRate, mastering,
                                  [&](const float* left, const float* right, int frames) {
                                      return ogg.write(left, right, frames);
                                  });
    return ogg.close() && played;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen <directory>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    // The music takes longest; the effects are made beside it.
    bool musicWritten = false;
    std::thread music([&] { musicWritten = writeTitleMusic(dir); });
    int failures = 0;
    for (const Effect& e : effects()) {
        if (!writeWav((dir / (e.name + ".wav")).string(), e.make())) ++failures;
    }
    music.join();
    if (!musicWritten) ++failures;
    return failures == 0 ? 0 : 1;
}
