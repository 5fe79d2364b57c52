#include "framework/music.h"

#include <SDL/SDL_mixer.h>

#include <unordered_map>

#include "framework/log.h"

namespace zelmora {

namespace {

// File name (without "sound/") to sample; a failed load is kept as null so that it is reported
// once. The samples are freed by closeMusic, never by a static destructor.
std::unordered_map<std::string, Mix_Chunk*> chunkCache;

Mix_Chunk* cachedChunk(const std::string& file) {
    auto found = chunkCache.find(file);
    if (found != chunkCache.end()) return found->second;
    const std::string path = "sound/" + file;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) printLine("Could not load sound file " + path);
    chunkCache.emplace(file, chunk);
    return chunk;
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
    for (auto& [file, chunk] : chunkCache)
        if (chunk) Mix_FreeChunk(chunk);
    chunkCache.clear();
    Mix_CloseAudio();
    musicEnabled = false;
}

int32_t mixerVolume(float volume) {
    if (!(volume > 0.0f)) return 0;
    if (volume >= 1.0f) return MIX_MAX_VOLUME;
    return static_cast<int32_t>(volume * MIX_MAX_VOLUME);
}

Music::Music(const std::string& file, int32_t channel) : channel(channel) {
    if (musicEnabled) chunk = cachedChunk(file);
}

bool Music::isPlaying() { return chunk && Mix_Playing(channel) != 0; }

int32_t Music::fadeOut(int32_t milliseconds) {
    if (!chunk) return -1;
    return Mix_FadeOutChannel(channel, milliseconds);
}

int32_t Music::play(int32_t loops, float volume) {
    // Without a sample the mixer is never called: a null chunk fails to play, and the volume
    // of channel -1 would then change every channel.
    if (!chunk) return -1;
    int32_t used = Mix_PlayChannel(channel, chunk, loops);
    if (used >= 0) Mix_Volume(used, mixerVolume(volume));
    return used;
}

int32_t Music::playOnce(float volume) { return play(0, volume); }

}  // namespace zelmora
