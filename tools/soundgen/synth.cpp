#include "synth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

namespace zelmora::soundgen {

namespace {

struct Event {
    size_t frame;
    bool on;
    int channel, key, velocity;
};

std::vector<Event> eventsOf(const Score& score, int rate) {
    std::vector<Event> events;
    const auto frameAt = [&](double beat) { return static_cast<size_t>(std::llround(score.secondsAt(beat) * rate)); };
    for (const Note& n : score.notes) {
        events.push_back({frameAt(n.beat), true, n.channel, n.key, n.velocity});
        events.push_back({frameAt(n.beat + n.beats), false, n.channel, n.key, 0});
    }
    // Releases before attacks at the same moment, so that a repeated key sounds again.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.frame != b.frame ? a.frame < b.frame : (!a.on && b.on);
    });
    return events;
}

using Settings = std::unique_ptr<fluid_settings_t, decltype(&delete_fluid_settings)>;
using Synth = std::unique_ptr<fluid_synth_t, decltype(&delete_fluid_synth)>;

// One synthesiser playing some of the channels into its own buffers.
struct Player {
    Settings settings{nullptr, delete_fluid_settings};
    Synth synth{nullptr, delete_fluid_synth};
    std::vector<Event> events;
    Stereo out;
};

bool prepare(Player& p, const Score& score, const std::string& soundFont, int rate) {
    p.settings.reset(new_fluid_settings());
    fluid_settings_t* s = p.settings.get();
    fluid_settings_setnum(s, "synth.sample-rate", rate);
    fluid_settings_setnum(s, "synth.gain", 0.5);
    fluid_settings_setint(s, "synth.polyphony", 256);
    fluid_settings_setint(s, "synth.reverb.active", 1);
    fluid_settings_setnum(s, "synth.reverb.room-size", 0.7);
    fluid_settings_setnum(s, "synth.reverb.damp", 0.35);
    fluid_settings_setnum(s, "synth.reverb.width", 0.9);
    fluid_settings_setnum(s, "synth.reverb.level", 0.8);
    fluid_settings_setint(s, "synth.chorus.active", 1);
    p.synth.reset(new_fluid_synth(s));
    if (!p.synth || fluid_synth_sfload(p.synth.get(), soundFont.c_str(), 1) == FLUID_FAILED) {
        std::fprintf(stderr, "soundgen: cannot load the sound font %s\n", soundFont.c_str());
        return false;
    }
    // Linear interpolation sounds the same on these samples and halves the time.
    fluid_synth_set_interp_method(p.synth.get(), -1, FLUID_INTERP_LINEAR);
    for (const Voice& v : score.voices) {
        if (v.channel != 9) fluid_synth_program_change(p.synth.get(), v.channel, v.program);
        fluid_synth_cc(p.synth.get(), v.channel, 7, v.volume);
        fluid_synth_cc(p.synth.get(), v.channel, 10, v.pan);
        fluid_synth_cc(p.synth.get(), v.channel, 91, v.reverb);
        fluid_synth_cc(p.synth.get(), v.channel, 93, v.chorus);
    }
    return true;
}

void play(Player& p, size_t total) {
    p.out.left.assign(total, 0.0f);
    p.out.right.assign(total, 0.0f);
    size_t done = 0;
    const auto renderTo = [&](size_t frame) {
        frame = std::min(frame, total);
        if (frame <= done) return;
        fluid_synth_write_float(p.synth.get(), static_cast<int>(frame - done), p.out.left.data(),
                                static_cast<int>(done), 1, p.out.right.data(), static_cast<int>(done), 1);
        done = frame;
    };
    for (const Event& e : p.events) {
        renderTo(e.frame);
        if (e.on) {
            fluid_synth_noteon(p.synth.get(), e.channel, e.key, e.velocity);
        } else {
            fluid_synth_noteoff(p.synth.get(), e.channel, e.key);
        }
    }
    renderTo(total);
}

// The channels shared out between the players, the busiest first, each to the player with the
// least to do so far (by sounding note time).
std::vector<int> playerOfChannel(const Score& score, int players) {
    std::vector<double> load(16, 0.0);
    for (const Note& n : score.notes) load[n.channel] += n.beats;
    std::vector<int> channels(16);
    for (int c = 0; c < 16; ++c) channels[c] = c;
    std::stable_sort(channels.begin(), channels.end(), [&](int a, int b) { return load[a] > load[b]; });
    std::vector<double> given(players, 0.0);
    std::vector<int> owner(16, 0);
    for (int c : channels) {
        const int least = static_cast<int>(std::min_element(given.begin(), given.end()) - given.begin());
        owner[c] = least;
        given[least] += load[c];
    }
    return owner;
}

constexpr int playerCount = 3;

}  // namespace

Stereo renderScore(const Score& score, const std::string& soundFont, int rate) {
    // Only errors are worth a line; the synthesiser's notes about the sound font are not.
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);

    // Several synthesisers play at once, each its own channels; every one is deterministic, and
    // their sum is taken in a fixed order, so the result does not depend on the threads.
    std::vector<Player> players(playerCount);
    for (Player& p : players) {
        if (!prepare(p, score, soundFont, rate)) return {};
    }
    const std::vector<int> owner = playerOfChannel(score, playerCount);
    for (const Event& e : eventsOf(score, rate)) players[owner[e.channel]].events.push_back(e);

    const size_t total =
        static_cast<size_t>(std::llround((score.secondsAt(score.endBeat) + score.tailSeconds) * rate));
    std::vector<std::thread> threads;
    for (Player& p : players) threads.emplace_back([&p, total] { play(p, total); });
    for (std::thread& t : threads) t.join();

    Stereo out = std::move(players[0].out);
    for (size_t k = 1; k < players.size(); ++k) {
        for (size_t i = 0; i < total; ++i) {
            out.left[i] += players[k].out.left[i];
            out.right[i] += players[k].out.right[i];
        }
    }
    return out;
}

void finishPiece(Stereo& music, int rate, float rms, float ceiling, float fadeSeconds) {
    const size_t frames = music.frames();
    double sum = 0;
    for (size_t i = 0; i < frames; ++i) sum += double(music.left[i]) * music.left[i] + double(music.right[i]) * music.right[i];
    const float level = frames > 0 ? static_cast<float>(std::sqrt(sum / (2 * frames))) : 0;
    const float scale = level > 0 ? rms / level : 1;

    // A look-ahead limiter in blocks: each block's gain keeps its loudest sample under the
    // ceiling; the gain between block edges never exceeds either neighbour's, and it recovers
    // slowly, so the few loud hits are eased down without distortion or pumping.
    constexpr size_t block = 256;
    const size_t blocks = (frames + block - 1) / block;
    std::vector<float> gain(blocks + 1, 1.0f);
    std::vector<float> blockGain(blocks, 1.0f);
    for (size_t b = 0; b < blocks; ++b) {
        float peak = 0;
        for (size_t i = b * block; i < std::min(frames, (b + 1) * block); ++i) {
            peak = std::max({peak, std::fabs(music.left[i]), std::fabs(music.right[i])});
        }
        blockGain[b] = std::min(1.0f, ceiling / std::max(peak * scale, 1e-9f));
    }
    for (size_t e = 0; e <= blocks; ++e) {
        gain[e] = std::min(e > 0 ? blockGain[e - 1] : 1.0f, e < blocks ? blockGain[e] : 1.0f);
    }
    constexpr float recovery = 0.01f;  // per block: about 0.6 s from half gain back to full
    for (size_t e = 1; e <= blocks; ++e) gain[e] = std::min(gain[e], gain[e - 1] + recovery);
    for (size_t e = blocks; e-- > 0;) gain[e] = std::min(gain[e], gain[e + 1] + recovery);

    const size_t fade = std::min(frames, static_cast<size_t>(fadeSeconds * rate));
    for (size_t i = 0; i < frames; ++i) {
        const size_t b = i / block;
        const float along = static_cast<float>(i - b * block) / block;
        const float limit = gain[b] + (gain[b + 1] - gain[b]) * along;
        const size_t left = frames - i;
        const float end = left < fade ? static_cast<float>(left - 1) / fade : 1;
        music.left[i] *= scale * limit * end;
        music.right[i] *= scale * limit * end;
    }
}

}  // namespace zelmora::soundgen
