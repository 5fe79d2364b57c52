// The title music: one piece streamed by SDL_mixer's music player, apart from the OpenAL sound
// effects. The mixer is opened once at start-up unless the setting `nomusic` is given; without
// it, or when the audio device cannot be opened, every call is silent.
#pragma once

#include <cstdint>
#include <string>

struct _Mix_Music;

namespace zelmora {

// Set by initMusic when music is wanted.
inline bool musicEnabled = false;

// Opens the mixer (44100 Hz, 16-bit stereo) when enabled.
void initMusic(bool enabled);
// Stops the music, frees every cached piece, then closes the mixer; music is off afterwards.
void closeMusic();

// The mixer volume (0 to 128) of a volume from 0 to 1, truncated toward zero.
[[nodiscard]] int32_t mixerVolume(float volume);

class Music {
public:
    // The piece "sound/" file from the cache (opened on first use). It is streamed, decoded a
    // little at a time as it plays: decoding the whole piece first would hold up the title's
    // first frame by more than half a second.
    explicit Music(const std::string& file);
    virtual ~Music() = default;  // the piece belongs to the cache

    [[nodiscard]] virtual bool isPlaying();
    virtual int32_t fadeOut(int32_t milliseconds);
    // Plays the piece: loops -1 forever, 0 once, n for n + 1 plays (but the mixer's music player
    // plays 1 as once); 0 when it plays, -1 when nothing plays.
    virtual int32_t play(int32_t loops, float volume);
    virtual int32_t playOnce(float volume);

    // From the cache; null when music is off or the file could not be opened. Freed by
    // closeMusic, so no Music plays after it (the game object goes before shut-down).
    _Mix_Music* stream = nullptr;
};

}  // namespace zelmora
