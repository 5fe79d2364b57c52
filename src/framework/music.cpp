#include "framework/music.h"

#include <SDL/SDL_mixer.h>

#include <unordered_map>

#include "framework/log.h"

namespace zelmora {

namespace {

// File name (without "sound/") to piece; a failed open is kept as null so that it is reported
// once. The pieces are freed by closeMusic, never by a static destructor.
std::unordered_map<std::string, Mix_Music*> streamCache;

Mix_Music* cachedStream(const std::string& file) {
    auto found = streamCache.find(file);
    if (found != streamCache.end()) return found->second;
    const std::string path = "sound/" + file;
    Mix_Music* stream = Mix_LoadMUS(path.c_str());
    if (!stream) printLine("Could not load sound file " + path);
    streamCache.emplace(file, stream);
    return stream;
}

}  // namespace

void initMusic(bool enabled) {
    if (!enabled) return;
    musicEnabled = true;
    if (Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 4096) != 0)
        printLine("Could not open audio device for music.");
    Mix_AllocateChannels(16);
}

void closeMusic() {
    // Halted first: freeing a piece that is fading out would wait for the whole fade.
    Mix_HaltMusic();
    for (auto& [file, stream] : streamCache)
        if (stream) Mix_FreeMusic(stream);
    streamCache.clear();
    Mix_CloseAudio();
    musicEnabled = false;
}

int32_t mixerVolume(float volume) {
    if (!(volume > 0.0f)) return 0;
    if (volume >= 1.0f) return MIX_MAX_VOLUME;
    return static_cast<int32_t>(volume * MIX_MAX_VOLUME);
}

Music::Music(const std::string& file) {
    if (musicEnabled) stream = cachedStream(file);
}

bool Music::isPlaying() { return stream && Mix_PlayingMusic() != 0; }

int32_t Music::fadeOut(int32_t milliseconds) {
    if (!stream) return -1;
    return Mix_FadeOutMusic(milliseconds);
}

int32_t Music::play(int32_t loops, float volume) {
    // Without a piece the mixer is never called: there is nothing to play, and the title
    // screen asks again every frame.
    if (!stream) return -1;
    if (Mix_PlayMusic(stream, loops) != 0) return -1;
    Mix_VolumeMusic(mixerVolume(volume));
    return 0;
}

int32_t Music::playOnce(float volume) { return play(0, volume); }

}  // namespace zelmora
