// The title music: one sample played on a channel of SDL_mixer's channel mixer, apart from the
// OpenAL sound effects. The mixer is opened once at start-up unless the setting `nomusic` is
// given; without it, or when the audio device cannot be opened, every call is silent.
#pragma once

#include <cstdint>
#include <string>

struct Mix_Chunk;

namespace zelmora {

// Set by initMusic when music is wanted.
inline bool musicEnabled = false;

// Opens the mixer (44100 Hz, 16-bit stereo) when enabled.
void initMusic(bool enabled);
// Frees every cached sample, then closes the mixer; music is off afterwards.
void closeMusic();

// The mixer volume (0 to 128) of a volume from 0 to 1, truncated toward zero.
[[nodiscard]] int32_t mixerVolume(float volume);

class Music {
public:
    // The sample "sound/" file from the cache (loaded on first use); channel -1 means any free
    // channel to play on, and every channel to ask or fade.
    Music(const std::string& file, int32_t channel);
    virtual ~Music() = default;  // the sample belongs to the cache

    [[nodiscard]] virtual bool isPlaying();
    virtual int32_t fadeOut(int32_t milliseconds);
    // Plays the sample with loops as the mixer counts them (-1 forever, n for n + 1 plays) and
    // returns the channel used, -1 when nothing plays.
    virtual int32_t play(int32_t loops, float volume);
    virtual int32_t playOnce(float volume);

    // From the cache; null when music is off or the file could not be loaded. Freed by
    // closeMusic, so no Music plays after it (the game object goes before shut-down).
    Mix_Chunk* chunk = nullptr;
    int32_t channel = -1;
};

}  // namespace zelmora
