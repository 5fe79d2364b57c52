#include "synth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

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
    std::vector<float> left, right;  // the whole part, filled from the start
    std::atomic<size_t> progress{0};  // frames of it written so far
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
        if (v.releaseCents != 0) fluid_synth_set_gen(p.synth.get(), v.channel, GEN_VOLENVRELEASE, v.releaseCents);
    }
    return true;
}

// Renders the player's whole part, publishing how far it has got after every chunk.
void play(Player& p, size_t total) {
    constexpr size_t chunk = 4096;
    size_t done = 0;
    const auto renderTo = [&](size_t frame) {
        frame = std::min(frame, total);
        while (done < frame) {
            const size_t n = std::min(chunk, frame - done);
            fluid_synth_write_float(p.synth.get(), static_cast<int>(n), p.left.data(), static_cast<int>(done), 1,
                                    p.right.data(), static_cast<int>(done), 1);
            done += n;
            p.progress.store(done, std::memory_order_release);
        }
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

namespace {

// A look-ahead limiter in blocks, run as the samples arrive: each block's gain keeps its
// loudest sample under the ceiling; the gain at a block edge never exceeds either neighbour's
// and it moves at most `recovery` a block, eased down before a loud hit and back up after it,
// so the few loud hits lose a little level without distortion or pumping.
class Limiter {
public:
    static constexpr size_t block = 256;
    static constexpr float recovery = 0.01f;
    // A gain is settled once the blocks that could still pull it down have been seen.
    static constexpr size_t lookahead = static_cast<size_t>(1 / recovery) + 1;

    Limiter(float gain, float ceiling) : gain_(gain), ceiling_(ceiling) {}

    // The loudest sample of each new block, in order.
    void addBlock(float peak) {
        const float g = std::min(1.0f, ceiling_ / std::max(peak * gain_, 1e-9f));
        const float edge = std::min(previous_, g);
        rising_.push_back(rising_.empty() ? edge : std::min(edge, rising_.back() + recovery));
        previous_ = g;
    }
    void endOfBlocks() { rising_.push_back(std::min(previous_, rising_.back() + recovery)); }

    // The gain at block edge `e`, once settled (see `lookahead`).
    bool settled(size_t e, bool allBlocks) const { return allBlocks ? e < rising_.size() : e + lookahead < rising_.size(); }
    float edgeGain(size_t e) const {
        float g = rising_[e];
        for (size_t k = 1; k <= lookahead && e + k < rising_.size(); ++k) g = std::min(g, rising_[e + k] + k * recovery);
        return g * gain_;
    }

private:
    float gain_, ceiling_;
    float previous_ = 1;
    std::vector<float> rising_;  // edge gains after the forward recovery
};

}  // namespace

bool playScore(const Score& score, const std::string& soundFont, int rate, const Mastering& mastering,
               const StereoSink& sink) {
    // Only errors are worth a line; the synthesiser's notes about the sound font are not.
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);

    // Several synthesisers play at once, each its own channels; every one is deterministic, and
    // their sum is taken in a fixed order, so the result does not depend on the threads.
    std::vector<Player> players(playerCount);
    for (Player& p : players) {
        if (!prepare(p, score, soundFont, rate)) return false;
    }
    const std::vector<int> owner = playerOfChannel(score, playerCount);
    for (const Event& e : eventsOf(score, rate)) players[owner[e.channel]].events.push_back(e);

    const size_t total =
        static_cast<size_t>(std::llround((score.secondsAt(score.endBeat) + score.tailSeconds) * rate));
    for (Player& p : players) {
        p.left.assign(total, 0.0f);
        p.right.assign(total, 0.0f);
    }
    std::vector<std::thread> threads;
    for (Player& p : players) threads.emplace_back([&p, total] { play(p, total); });

    // Meanwhile this thread sums what every player has made, limits it and hands it on.
    std::vector<float>& left = players[0].left;
    std::vector<float>& right = players[0].right;
    const size_t blocks = (total + Limiter::block - 1) / Limiter::block;
    const size_t fade = std::min(total, static_cast<size_t>(mastering.fadeSeconds * rate));
    Limiter limiter(mastering.gain, mastering.ceiling);
    size_t mixed = 0, handed = 0;
    std::vector<float> outLeft(Limiter::block), outRight(Limiter::block);
    bool ok = true;
    while (handed < blocks) {
        size_t ready = total;
        for (const Player& p : players) ready = std::min(ready, p.progress.load(std::memory_order_acquire));
        for (; mixed < blocks && (mixed + 1) * Limiter::block <= ready + (ready == total ? Limiter::block : 0); ++mixed) {
            float peak = 0;
            for (size_t i = mixed * Limiter::block; i < std::min(total, (mixed + 1) * Limiter::block); ++i) {
                for (size_t k = 1; k < players.size(); ++k) {
                    left[i] += players[k].left[i];
                    right[i] += players[k].right[i];
                }
                peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
            }
            limiter.addBlock(peak);
            if (mixed + 1 == blocks) limiter.endOfBlocks();
        }
        const bool allBlocks = mixed == blocks;
        bool progressed = false;
        for (; ok && handed < blocks && limiter.settled(handed + 1, allBlocks); ++handed) {
            const float from = limiter.edgeGain(handed), to = limiter.edgeGain(handed + 1);
            const size_t start = handed * Limiter::block;
            const size_t n = std::min(Limiter::block, total - start);
            for (size_t j = 0; j < n; ++j) {
                const size_t i = start + j;
                const size_t remaining = total - i;
                const float end = remaining < fade ? static_cast<float>(remaining - 1) / fade : 1;
                const float g = (from + (to - from) * j / Limiter::block) * end;
                outLeft[j] = left[i] * g;
                outRight[j] = right[i] * g;
            }
            ok = sink(outLeft.data(), outRight.data(), static_cast<int>(n));
            progressed = true;
        }
        if (!ok) break;
        if (!progressed) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (std::thread& t : threads) t.join();
    return ok;
}

}  // namespace zelmora::soundgen
