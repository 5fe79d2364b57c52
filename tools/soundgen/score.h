// A piece of music written as notes for General MIDI instruments, with its own tempo map, so
// that any synthesiser can play it.
#pragma once

#include <functional>
#include <vector>

namespace zelmora::soundgen {

struct Note {
    int channel = 0;
    int key = 60;       // MIDI key, 60 is middle C
    int velocity = 64;  // 1 to 127
    double beat = 0;    // start, in beats from the top
    double beats = 1;   // how long it sounds
};

// One instrument on one MIDI channel and its mixer settings (MIDI controller values, 0 to 127).
struct Voice {
    int channel = 0;
    int program = 0;  // General MIDI program, 0-based; ignored on the drum channel
    int volume = 100;
    int pan = 64;
    int reverb = 60;
    int chorus = 0;
    // Added to the sound font's release times, in timecents (-1200 halves them): the strings
    // and cymbals of a General MIDI font ring on for seconds after each note, which the hall's
    // reverberation already does for them, and every ringing note costs time to play.
    float releaseCents = 0;
};

struct Score {
    std::vector<Voice> voices;
    std::vector<Note> notes;
    std::function<double(double beat)> secondsAt;  // the tempo map
    double endBeat = 0;                            // where the last note ends
    double tailSeconds = 0;                        // left to ring after it
};

// The title music: a slow, hopeful tune in D major for flute, horn, strings, piano, bass and
// brushed drums, about a minute and a half, ending on a held chord.
Score titleScore();

}  // namespace zelmora::soundgen
