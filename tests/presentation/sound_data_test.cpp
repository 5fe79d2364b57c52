// The generated sounds in the run directory's "sound/", read the way the game reads them: every
// name the game asks for is a mono 16-bit WAV that SDL's loader takes (the title music an Ogg
// Vorbis file that SDL_mixer opens), audible and unclipped; loops join without a jump; each sound
// is the kind of sound its name says (measured, and written to sound_report.txt and
// music_report.txt in the run directory);
// and the generator writes the same bytes on every run.
#include <AL/al.h>
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "flight/resources.h"
#include "framework/sound.h"
#include "support/generatedData.h"
#include "support/testing.h"

namespace zelmora {
namespace {

namespace fs = std::filesystem;

constexpr int effectRate = 44100;

struct Wanted {
    std::string name;
    bool loops;
};

// Every effect the game plays by name (guns, explosions, chalk, radio, the red-out tone, wind),
// then the engine sample of every aircraft type and the loader's default one.
std::vector<Wanted> wantedEffects() {
    std::vector<Wanted> out = {
        {"sine", true},
        {"gun1", false},
        {"gun2", false},
        {"gun3", false},
        {"79658_pendulaxon_grenade_1", false},
        {"79659_pendulaxon_grenade_2", false},
        {"79660_pendulaxon_grenade_3", false},
        {"79661_pendulaxon_grenade_4", false},
        {"79662_pendulaxon_grenade_5", false},
        {"87529__Wexlarmond4_01448_distant_big_explosion_2", false},
        {"wind_whistle", true},
        {"squelch", false},
        {"long_chalk1", false},
        {"long_chalk2", false},
        {"long_chalk3", false},
        {"long_chalk4", false},
        {"short_chalk1", false},
        {"short_chalk2", false},
    };
    std::set<std::string> engines = {AircraftResource().engineSound};
    for (const auto& e : fs::directory_iterator(testing::runDir() / "aircraft")) {
        if (e.path().extension() != ".ac") continue;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        AircraftResource r;
        testing::CaptureStdout quiet;
        readAircraftResource(r, text.str());
        engines.insert(r.engineSound);
    }
    for (const std::string& name : engines) out.push_back({name, true});
    return out;
}

struct Sound {
    SDL_AudioSpec spec{};
    int32_t openAlFormat = 0;  // what the sound system hands OpenAL, 0 when it refuses the file
    std::vector<float> samples;  // in [-1, 1]
    float seconds() const { return static_cast<float>(samples.size()) / effectRate; }
};

// Read with SDL's WAV loader, as the sound system does.
Sound loadEffect(const std::string& name) {
    Sound out;
    const std::string path = (testing::runDir() / "sound" / (name + ".wav")).string();
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &out.spec, &data, &length)) {
        ADD_FAILURE() << "SDL_LoadWAV failed for " << path << ": " << SDL_GetError();
        return out;
    }
    const auto converted = convertSamples(out.spec.format, out.spec.channels, data, length);
    if (converted) out.openAlFormat = converted->format;
    if (out.spec.format == AUDIO_S16LSB) {
        const auto* pcm = reinterpret_cast<const int16_t*>(data);
        for (Uint32 i = 0; i < length / 2; ++i) out.samples.push_back(pcm[i] / 32768.0f);
    }
    SDL_FreeWAV(data);
    return out;
}

// Measurements a listener would make.
struct Character {
    float rmsDb = 0, peakDb = 0;
    float centroidHz = 0;  // where the power of the spectrum balances
    float attackMs = 0;    // from the start until it is within 6 dB of its loudest millisecond
    float lengthS = 0;     // until it has fallen 30 dB below its loudest
    float beat = 0;        // how much the 5 ms level varies about its mean (0 for a steady hiss)
};

void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / len);
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (size_t k = 0; k < len / 2; ++k, wk *= w) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

float centroidOf(const std::vector<float>& s, int rate) {
    constexpr size_t frame = 2048;
    std::vector<double> power(frame / 2, 0.0);
    std::vector<float> padded = s;
    if (padded.size() < frame) padded.resize(frame, 0.0f);
    for (size_t at = 0; at + frame <= padded.size(); at += frame / 2) {
        std::vector<std::complex<double>> bins(frame);
        for (size_t i = 0; i < frame; ++i) {
            bins[i] = padded[at + i] * (0.5 - 0.5 * std::cos(2 * M_PI * i / frame));
        }
        fft(bins);
        for (size_t k = 0; k < frame / 2; ++k) power[k] += std::norm(bins[k]);
    }
    double sum = 0, moment = 0;
    for (size_t k = 1; k < frame / 2; ++k) {
        sum += power[k];
        moment += power[k] * k * rate / frame;
    }
    return sum > 0 ? static_cast<float>(moment / sum) : 0;
}

// Root-mean-square level over consecutive windows of `window` samples.
std::vector<float> envelope(const std::vector<float>& s, size_t window) {
    std::vector<float> out;
    for (size_t at = 0; at + window <= s.size(); at += window) {
        double sum = 0;
        for (size_t i = at; i < at + window; ++i) sum += double(s[i]) * s[i];
        out.push_back(static_cast<float>(std::sqrt(sum / window)));
    }
    return out;
}

float decibels(float level) { return 20 * std::log10(std::max(level, 1e-9f)); }

Character measure(const std::vector<float>& s, int rate) {
    Character c;
    double sum = 0;
    float peak = 0;
    for (float x : s) sum += double(x) * x, peak = std::max(peak, std::fabs(x));
    c.rmsDb = decibels(static_cast<float>(std::sqrt(sum / std::max<size_t>(s.size(), 1))));
    c.peakDb = decibels(peak);
    c.centroidHz = centroidOf(s, rate);

    const std::vector<float> ms = envelope(s, rate / 1000);
    const float loudest = *std::max_element(ms.begin(), ms.end());
    c.attackMs = static_cast<float>(std::find_if(ms.begin(), ms.end(), [&](float v) { return v >= loudest / 2; }) - ms.begin());
    const std::vector<float> tens = envelope(s, rate / 100);
    const float top = *std::max_element(tens.begin(), tens.end());
    size_t last = 0;
    for (size_t i = 0; i < tens.size(); ++i) {
        if (tens[i] > top * 0.0316f) last = i;
    }
    c.lengthS = (last + 1) * 0.01f;

    const std::vector<float> fives = envelope(s, rate / 200);
    double mean = 0, var = 0;
    for (float v : fives) mean += v;
    mean /= fives.size();
    for (float v : fives) var += (v - mean) * (v - mean);
    c.beat = static_cast<float>(std::sqrt(var / fives.size()) / mean);
    return c;
}

// Everything measured once, with a table of it for whoever tunes the sounds.
struct Measured {
    std::map<std::string, Sound> sounds;
    std::map<std::string, Character> character;
    std::string table;
};

const Measured& measured() {
    static const Measured all = [] {
        Measured m;
        char line[200];
        std::snprintf(line, sizeof line, "%-50s %7s %7s %7s %9s %8s %7s %6s\n", "sound", "seconds", "rms dB",
                      "peak dB", "centroid", "attack", "length", "beat");
        m.table += line;
        for (const Wanted& w : wantedEffects()) {
            Sound s = loadEffect(w.name);
            const Character c = measure(s.samples, effectRate);
            std::snprintf(line, sizeof line, "%-50s %7.2f %7.1f %7.1f %7.0fHz %6.0fms %6.2fs %6.2f\n",
                          w.name.c_str(), s.seconds(), c.rmsDb, c.peakDb, c.centroidHz, c.attackMs, c.lengthS,
                          c.beat);
            m.table += line;
            m.sounds[w.name] = std::move(s);
            m.character[w.name] = c;
        }
        return m;
    }();
    return all;
}

TEST(SoundData, EveryEffectIsAnAudibleUnclippedMonoWavOfOneRate) {
    for (const Wanted& w : wantedEffects()) {
        SCOPED_TRACE(w.name);
        const Sound& s = measured().sounds.at(w.name);
        EXPECT_EQ(s.spec.format, AUDIO_S16LSB);
        EXPECT_EQ(s.spec.channels, 1);
        EXPECT_EQ(s.spec.freq, effectRate);
        EXPECT_EQ(s.openAlFormat, AL_FORMAT_MONO16) << "positional: OpenAL places only mono sounds";
        ASSERT_FALSE(s.samples.empty());
        const Character& c = measured().character.at(w.name);
        EXPECT_GT(c.rmsDb, -40.0f) << "too quiet to hear";
        // Clipped samples sit at full scale; leave a margin for the pitch shifts of the game.
        EXPECT_LT(c.peakDb, -0.3f);
    }
}

TEST(SoundData, LoopsJoinTheirStartWithoutAJump) {
    for (const Wanted& w : wantedEffects()) {
        if (!w.loops) continue;
        SCOPED_TRACE(w.name);
        const std::vector<float>& s = measured().sounds.at(w.name).samples;
        ASSERT_GT(s.size(), 4410u);
        // Across the join the wave goes on as it does inside: the step from the last sample to
        // the first, and the bend there (a kink clicks as a step does), are no bigger than
        // the typical ones.
        const size_t n = s.size();
        const auto at = [&](size_t i) { return s[i % n]; };
        double steps = 0, bends = 0;
        for (size_t i = 2; i < n; ++i) {
            steps += double(at(i) - at(i - 1)) * (at(i) - at(i - 1));
            const double bend = at(i) - 2 * at(i - 1) + at(i - 2);
            bends += bend * bend;
        }
        const float typicalStep = static_cast<float>(std::sqrt(steps / (n - 2)));
        const float typicalBend = static_cast<float>(std::sqrt(bends / (n - 2)));
        EXPECT_LE(std::fabs(at(n) - at(n - 1)), 3 * typicalStep + 1e-4f);
        for (size_t i : {n, n + 1}) EXPECT_LE(std::fabs(at(i) - 2 * at(i - 1) + at(i - 2)), 3 * typicalBend + 1e-4f);
        // Nor does the level jump: the last and the first 50 ms are about as loud.
        const size_t window = effectRate / 20;
        const auto rms = [&](size_t from) {
            double sum = 0;
            for (size_t i = from; i < from + window; ++i) sum += double(s[i]) * s[i];
            return static_cast<float>(std::sqrt(sum / window));
        };
        EXPECT_NEAR(decibels(rms(0)), decibels(rms(s.size() - window)), 3.0f);
    }
}

TEST(SoundData, EachSoundIsTheKindItsNameSays) {
    // The measurements are kept beside the sounds (each test runs in its own process, so only
    // this one writes the file).
    std::printf("%s", measured().table.c_str());
    std::ofstream(testing::runDir() / "sound_report.txt") << measured().table;
    const auto& c = measured().character;
    const auto near = [&](int k) -> const Character& {
        return c.at(std::to_string(79657 + k) + "_pendulaxon_grenade_" + std::to_string(k));
    };
    const Character& distant = c.at("87529__Wexlarmond4_01448_distant_big_explosion_2");
    for (int g = 1; g <= 3; ++g) {
        const Character& gun = c.at("gun" + std::to_string(g));
        for (int e = 1; e <= 5; ++e) {
            SCOPED_TRACE("gun" + std::to_string(g) + " against explosion " + std::to_string(e));
            EXPECT_LT(gun.lengthS * 3, near(e).lengthS) << "a shot is far shorter than a burst";
            EXPECT_LE(gun.attackMs, near(e).attackMs) << "and at least as sudden";
            EXPECT_GT(gun.centroidHz, near(e).centroidHz) << "and sharper";
        }
        EXPECT_LT(gun.attackMs, 3.0f);
    }
    for (int e = 1; e <= 5; ++e) {
        SCOPED_TRACE(e);
        EXPECT_LT(distant.centroidHz * 2, near(e).centroidHz) << "the air takes the highs of a far explosion";
        EXPECT_GT(distant.lengthS, near(e).lengthS) << "and its rumble rolls on";
    }
    EXPECT_GT(c.at("jet2").centroidHz, 2 * c.at("piston").centroidHz) << "a jet whines, a piston engine drones";
    EXPECT_GT(c.at("piston").beat, 2 * c.at("jet2").beat) << "a piston engine beats, a jet roars evenly";
    EXPECT_GT(c.at("piston").beat, 2 * c.at("wind_whistle").beat);
    // The chalk board plays a long stroke for pauses above 0.6 s and a short one below.
    for (int k = 1; k <= 4; ++k) EXPECT_GT(measured().sounds.at("long_chalk" + std::to_string(k)).seconds(), 0.6f);
    for (int k = 1; k <= 2; ++k) EXPECT_LT(measured().sounds.at("short_chalk" + std::to_string(k)).seconds(), 0.3f);
    EXPECT_LT(measured().sounds.at("squelch").seconds(), 0.4f) << "a click, not a speech";
    EXPECT_LT(c.at("sine").beat, 0.05f) << "a steady tone";
}

// The title music as the game plays it: decoded by SDL_mixer into one sample.
TEST(SoundData, TheTitleMusicOpensInTheMixerAndLastsOneToTwoMinutes) {
    testing::ScopedEnvironment dummyAudio("SDL_AUDIODRIVER", "dummy");
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 4096), 0) << Mix_GetError();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    const std::string path = (testing::runDir() / "sound" / "Brenn-uranus.ogg").string();
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    ASSERT_NE(chunk, nullptr) << Mix_GetError();
    ASSERT_EQ(format, AUDIO_S16LSB);
    const auto* pcm = reinterpret_cast<const int16_t*>(chunk->abuf);
    const size_t count = chunk->alen / 2;
    std::vector<float> all(count);
    for (size_t i = 0; i < count; ++i) all[i] = pcm[i] / 32768.0f;
    std::vector<float> mono(count / channels);
    for (size_t i = 0; i < mono.size(); ++i) {
        float sum = 0;
        for (int k = 0; k < channels; ++k) sum += pcm[i * channels + k] / 32768.0f;
        mono[i] = sum / channels;
    }
    Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);

    const float seconds = static_cast<float>(mono.size()) / rate;
    // Levels over both channels (an instrument panned aside peaks in one); the rest in mono.
    Character c = measure(mono, rate);
    const Character both = measure(all, rate);
    c.rmsDb = both.rmsDb;
    c.peakDb = both.peakDb;
    std::printf("title music: %.1f s, rms %.1f dB, peak %.1f dB, centroid %.0f Hz\n", seconds, c.rmsDb, c.peakDb,
                c.centroidHz);
    std::ofstream(testing::runDir() / "music_report.txt")
        << "Brenn-uranus.ogg: " << seconds << " s, rms " << c.rmsDb << " dB, peak " << c.peakDb << " dB, centroid "
        << c.centroidHz << " Hz\n";
    EXPECT_GE(seconds, 60.0f);
    EXPECT_LE(seconds, 120.0f);
    EXPECT_GT(c.rmsDb, -24.0f);
    EXPECT_LT(c.peakDb, -0.1f);
    // It ends in silence and starts from it, so the title screen can start it again cleanly.
    const size_t tail = rate / 20;
    float end = 0;
    for (size_t i = mono.size() - tail; i < mono.size(); ++i) end = std::max(end, std::fabs(mono[i]));
    EXPECT_LT(end, 0.01f);
    EXPECT_LT(std::fabs(mono.front()), 0.01f);
    // And it is music all the way through, not a short piece padded out.
    const std::vector<float> seconds1 = envelope(mono, rate);
    const size_t quiet = std::count_if(seconds1.begin(), seconds1.end() - 4, [](float v) { return v < 0.005f; });
    EXPECT_EQ(quiet, 0u);
}

TEST(SoundData, TheGeneratorWritesTheSameBytesOnEveryRunAndNothingElse) {
    const std::set<std::string> names = testing::expectSameBytesOnEveryRun("soundgen", "sound");
    std::set<std::string> wanted = {"Brenn-uranus.ogg"};
    for (const Wanted& w : wantedEffects()) wanted.insert(w.name + ".wav");
    EXPECT_EQ(names, wanted);
}

}  // namespace
}  // namespace zelmora
