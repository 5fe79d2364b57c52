#include "score.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace zelmora::soundgen {

namespace {

constexpr int flute = 0, strings = 1, horn = 2, pad = 3, piano = 4, bass = 5, drums = 9;
constexpr double beatsPerBar = 4;

struct Chord {
    int bass;                // the bass note, in the bass's own octave
    std::vector<int> tones;  // the strings' voicing, around middle C
};

// The chords of D major this piece uses.
const Chord D{38, {54, 57, 62}}, Dmaj7{38, {54, 57, 61, 62}}, DoverFsharp{42, {54, 57, 62}},
    Fsharpm{42, {54, 57, 61}}, Bm{35 + 12, {54, 59, 62}}, G{43, {55, 59, 62}}, Gmaj7{43, {55, 59, 62, 66}},
    Gm{43, {55, 58, 62}}, Em{40, {55, 59, 64}}, Em7{40, {55, 59, 62, 64}}, A{45, {52, 57, 61}},
    A7{45, {55, 57, 61, 64}}, Asus4{45, {52, 57, 62}};

// One bar's harmony: one chord, or two that share the bar.
struct Bar {
    const Chord* first;
    const Chord* second = nullptr;
};

// A melody as (key, beats) pairs, 0 for a rest.
using Phrase = std::vector<std::pair<int, double>>;

class Composer {
public:
    explicit Composer(Score& score) : score_(score) {}

    void note(int channel, int key, int velocity, double beat, double beats) {
        score_.notes.push_back({channel, key, std::clamp(velocity, 1, 127), beat, beats});
        score_.endBeat = std::max(score_.endBeat, beat + beats);
    }

    // A sung line: notes slightly detached, longer notes and downbeats leaned on, and the line
    // swelling towards its middle.
    void melody(int channel, double beat, const Phrase& phrase, int velocity, int transpose = 0) {
        double total = 0;
        for (const auto& [key, beats] : phrase) total += beats;
        double at = beat;
        for (const auto& [key, beats] : phrase) {
            if (key != 0) {
                const double along = (at - beat) / total;
                const bool downbeat = std::fmod(at, 2.0) < 0.01;
                const int lean = static_cast<int>(std::lround(8 * std::sin(3.14159 * along))) +
                                 (downbeat ? 4 : 0) + (beats >= 2 ? 3 : 0);
                note(channel, key + transpose, velocity + lean, at, beats * 0.94);
            }
            at += beats;
        }
    }

    // The strings' held chords, one per bar or half bar; a tone that the next chord keeps is
    // held over rather than played again, as string players would.
    void sustain(int channel, double beat, const std::vector<Bar>& bars, int velocity) {
        std::vector<size_t> sounding;
        forEachChord(beat, bars, [&](const Chord& c, double at, double beats) {
            std::vector<size_t> now;
            for (int key : c.tones) {
                const auto held = std::find_if(sounding.begin(), sounding.end(), [&](size_t i) {
                    return score_.notes[i].key == key;
                });
                if (held != sounding.end()) {
                    score_.notes[*held].beats += beats;
                    now.push_back(*held);
                } else {
                    note(channel, key, velocity, at, beats);
                    now.push_back(score_.notes.size() - 1);
                }
            }
            sounding = now;
        });
    }

    // The piano's broken chords in eighths, rising and falling within each chord.
    void arpeggio(double beat, const std::vector<Bar>& bars, int velocity) {
        forEachChord(beat, bars, [&](const Chord& c, double at, double beats) {
            const int root = c.bass < 43 ? c.bass + 12 : c.bass;
            const std::vector<int> up = {root, c.tones[0], c.tones[1], c.tones.back(), c.tones[0] + 12};
            const int order[8] = {0, 1, 2, 3, 4, 3, 2, 1};
            const int steps = static_cast<int>(beats * 2);
            for (int k = 0; k < steps; ++k) {
                const int accent = k == 0 ? 10 : (k % 2 == 0 ? 3 : -4);
                note(piano, up[order[k % 8]], velocity + accent, at + 0.5 * k, 0.9);
            }
        });
    }

    // The bass: the root held, then the fifth and the root again, walking into the next bar.
    void bassLine(double beat, const std::vector<Bar>& bars, int velocity) {
        forEachChord(beat, bars, [&](const Chord& c, double at, double beats) {
            if (beats < beatsPerBar) {
                note(bass, c.bass, velocity + 6, at, beats * 0.9);
                return;
            }
            note(bass, c.bass, velocity + 8, at, 1.8);
            note(bass, c.bass + 7, velocity - 4, at + 2, 0.9);
            note(bass, c.bass + 12, velocity - 8, at + 3, 0.8);
        });
    }

    // A light beat: `style` 0 is closed hi-hat and side stick, 1 a soft ride, 2 ride with
    // brushed snare.
    void groove(double beat, int bars, int style, int velocity) {
        for (int b = 0; b < bars; ++b) {
            const double bar = beat + b * beatsPerBar;
            note(drums, 36, velocity, bar, 0.5);
            note(drums, 36, velocity - 12, bar + 2, 0.5);
            for (int k = 0; k < 8; ++k) {
                const int lean = k % 2 == 0 ? (k % 4 == 0 ? 0 : -6) : -16;
                if (style == 0) note(drums, 42, velocity - 10 + lean, bar + 0.5 * k, 0.25);
                if (style == 1 && k % 2 == 0) note(drums, 51, velocity - 14 + lean, bar + 0.5 * k, 0.5);
                if (style == 2) note(drums, 51, velocity - 10 + lean, bar + 0.5 * k, 0.25);
            }
            const int backbeat = style == 2 ? 38 : 37;
            note(drums, backbeat, velocity - 14, bar + 1, 0.25);
            note(drums, backbeat, velocity - 10, bar + 3, 0.25);
        }
    }

private:
    template <typename F>
    void forEachChord(double beat, const std::vector<Bar>& bars, F&& play) {
        for (size_t b = 0; b < bars.size(); ++b) {
            const double at = beat + b * beatsPerBar;
            if (bars[b].second) {
                play(*bars[b].first, at, beatsPerBar / 2);
                play(*bars[b].second, at + beatsPerBar / 2, beatsPerBar / 2);
            } else {
                play(*bars[b].first, at, beatsPerBar);
            }
        }
    }

    Score& score_;
};

// Steady at `tempo` beats a minute, then slowing evenly to `finalTempo` between the two beats
// given, and steady again after.
std::function<double(double)> tempoMap(double tempo, double slowFrom, double slowTo, double finalTempo) {
    const double k = (finalTempo - tempo) / (slowTo - slowFrom);
    const double atSlowTo = slowFrom * 60 / tempo + 60 / k * std::log(finalTempo / tempo);
    return [=](double beat) {
        if (beat <= slowFrom) return beat * 60 / tempo;
        if (beat <= slowTo) return slowFrom * 60 / tempo + 60 / k * std::log((tempo + k * (beat - slowFrom)) / tempo);
        return atSlowTo + (beat - slowTo) * 60 / finalTempo;
    };
}

double barStart(int bar) { return (bar - 1) * beatsPerBar; }

}  // namespace

Score titleScore() {
    Score score;
    score.voices = {
        // Volumes set by ear and by measuring each channel alone: the strings of this sound
        // font are far louder than its flute, its piano and drums far softer.
        {flute, 73, 109, 50, 75, 0},         {strings, 48, 64, 40, 80, 10, -1200},
        {horn, 60, 71, 84, 72, 0, -1200},    {pad, 49, 93, 76, 85, 30, -1200},
        {piano, 0, 127, 60, 62, 0},          {bass, 32, 117, 64, 35, 0},
        {drums, 0, 127, 64, 45, 0, -1200},
    };
    Composer c(score);

    const std::vector<Bar> intro = {{&D}, {&Gmaj7}, {&D}, {&Asus4, &A}};
    const std::vector<Bar> theme = {{&D}, {&Fsharpm}, {&Bm}, {&G}, {&Em}, {&A}, {&D}, {&A}};
    const std::vector<Bar> bridge = {{&Bm}, {&G}, {&D}, {&A}, {&Bm}, {&G}, {&Em}, {&A7}};
    const std::vector<Bar> returning = {{&D}, {&Fsharpm}, {&Bm}, {&G}, {&Em7}, {&A}, {&G, &Gm}, {&D}};
    const std::vector<Bar> ending = {{&Gmaj7}, {&DoverFsharp}, {&Em7, &A7}};

    // Bars 1-4: the piano alone over soft strings, and the horn's call.
    c.arpeggio(barStart(1), intro, 64);
    c.sustain(pad, barStart(1), intro, 46);
    c.melody(horn, barStart(3), {{57, 1}, {62, 1}, {66, 2}, {64, 3}, {0, 1}}, 76);

    // Bars 5-12: the tune on the flute.
    c.melody(flute, barStart(5),
             {{69, 1.5}, {66, 0.5}, {69, 1}, {74, 1}, {73, 2}, {71, 1}, {69, 1},
              {71, 1.5}, {74, 0.5}, {78, 1}, {76, 1}, {74, 3}, {0, 1},
              {67, 1}, {71, 1}, {76, 1.5}, {74, 0.5}, {73, 2}, {76, 1}, {69, 1},
              {78, 1.5}, {76, 0.5}, {74, 1}, {69, 1}, {71, 1}, {73, 1}, {76, 2}},
             74);
    c.arpeggio(barStart(5), theme, 68);
    c.sustain(pad, barStart(5), theme, 52);
    c.bassLine(barStart(5), theme, 72);
    c.groove(barStart(5), 8, 0, 66);

    // Bars 13-20: the strings take a wistful turn through B minor, the horn beneath them.
    c.melody(strings, barStart(13),
             {{78, 2}, {76, 1}, {74, 1}, {74, 1.5}, {71, 0.5}, {67, 2},
              {69, 1}, {74, 1}, {78, 1.5}, {76, 0.5}, {76, 3}, {0, 1},
              {78, 1}, {79, 0.5}, {78, 0.5}, {74, 2}, {71, 1}, {74, 1}, {79, 2},
              {79, 1}, {78, 1}, {76, 1}, {71, 1}, {73, 1.5}, {76, 0.5}, {79, 2}},
             80);
    c.melody(horn, barStart(13),
             {{62, 4}, {62, 2}, {59, 2}, {57, 4}, {61, 4}, {62, 4}, {59, 4}, {59, 2}, {55, 2}, {57, 2}, {61, 2}},
             72);
    c.arpeggio(barStart(13), bridge, 62);
    c.sustain(pad, barStart(13), bridge, 50);
    c.bassLine(barStart(13), bridge, 70);
    c.groove(barStart(13), 8, 1, 64);

    // Bars 21-28: the tune again, higher and fuller, horn and strings together.
    const Phrase climb = {{78, 1.5}, {74, 0.5}, {69, 1}, {74, 1}, {73, 2}, {71, 1}, {69, 1},
                          {71, 1.5}, {74, 0.5}, {78, 1}, {81, 1}, {79, 1.5}, {78, 0.5}, {76, 1}, {74, 1},
                          {76, 1}, {79, 1}, {83, 1.5}, {81, 0.5}, {81, 2}, {79, 1}, {76, 1},
                          {74, 1}, {71, 1}, {70, 2}, {69, 2}, {74, 2}};
    c.melody(strings, barStart(21), climb, 90);
    c.melody(horn, barStart(21), climb, 84, -12);
    c.arpeggio(barStart(21), returning, 72);
    c.sustain(pad, barStart(21), returning, 58);
    c.bassLine(barStart(21), returning, 78);
    c.groove(barStart(21), 8, 2, 70);
    c.note(drums, 49, 58, barStart(21), 2);

    // Bars 29-32: the flute remembers the opening; everything slows into a held D.
    c.melody(flute, barStart(29),
             {{74, 1.5}, {71, 0.5}, {69, 2}, {66, 2}, {69, 2}, {67, 1.5}, {71, 0.5}, {73, 1}, {76, 1}}, 66);
    c.arpeggio(barStart(29), ending, 62);
    c.sustain(pad, barStart(29), ending, 50);
    c.bassLine(barStart(29), ending, 66);

    const double last = barStart(32);
    const double held = 6;
    c.note(flute, 74, 70, last, held);
    c.note(horn, 62, 56, last, held);
    for (int key : D.tones) c.note(pad, key, 52, last, held);
    c.note(pad, 66, 46, last, held);
    c.note(bass, 38, 70, last, held);
    // A rolled chord on the piano, and a brush of cymbal under it.
    const int roll[] = {38, 50, 57, 62, 66, 69, 74};
    for (int k = 0; k < 7; ++k) c.note(piano, roll[k], 70 - 2 * k, last + 0.09 * k, held - 0.09 * k);
    c.note(drums, 49, 34, last, 2);

    score.secondsAt = tempoMap(80, barStart(31), last + 2, 52);
    score.tailSeconds = 3.5;
    return score;
}

}  // namespace zelmora::soundgen
