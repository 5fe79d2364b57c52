#include "framework/sound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>
#include <SDL/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "framework/camera.h"
#include "framework/log.h"

namespace zelmora {

namespace {

// The device that windows' OpenAL Soft build names; asked for first, as the game always has.
constexpr const char* preferredDevice = "DirectSound Software";

// Module state. Everything here is trivially destructible or holds no AL names by the time it
// is destroyed: shutdownSound empties it while the context still exists.
ALCdevice* device = nullptr;
ALCcontext* context = nullptr;
std::unordered_map<std::string, ALuint> buffers;
// Names whose file could not be loaded: reported once, then skipped, so a missing gun sound
// does not print two lines on every shot.
std::unordered_set<std::string> failedSounds;
std::vector<std::shared_ptr<SoundSource>> liveSources;

bool audible(ALuint source) { return context != nullptr && source != 0; }

ALCdevice* openDevice() {
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT") == AL_TRUE) {
        // Names separated by NUL, the list ended by an empty name.
        std::string line = "Available OpenAL sound devices: ";
        for (const ALCchar* name = alcGetString(nullptr, ALC_DEVICE_SPECIFIER); name && *name;
             name += std::strlen(name) + 1)
            line += std::string(name) + ", ";
        printLine(line);
        if (ALCdevice* found = alcOpenDevice(preferredDevice)) return found;
        printLine(std::string("WARNING: cannot find the OpenALsoft device (") + preferredDevice +
                  ")");
        printLine("WARNING: will try the default device; it may not work well");
    } else {
        printLine("WARNING: cannot enumerate OpenAL sound devices; will try the default");
    }
    return alcOpenDevice(nullptr);
}

// The game plays no effects, so no source needs an auxiliary send: OpenAL Soft keeps every send's
// mixing state in each of its voices, allocated for all of them when the context is made. (The
// mono and stereo source counts are only a lower bound there, never below 256.)
const ALCint contextAttributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};

void openContext() {
    device = openDevice();
    if (device) {
        printLine(std::string("Using sound device: ") + alcGetString(device, ALC_DEVICE_SPECIFIER));
        context = alcCreateContext(device, contextAttributes);
        // A library that does not know the sends attribute may refuse it: the sends only cost
        // memory, so a context with the library's defaults still gives the game its sound.
        if (!context) context = alcCreateContext(device, nullptr);
        if (context && alcMakeContextCurrent(context) == ALC_TRUE) {
            // The Doppler shift of the engines follows the speed at which every sound front
            // travels here, not OpenAL's 343.3 m/s: against that, a fighter passing at
            // 230 m/s would whine at three times its pitch as it came.
            alSpeedOfSound(speedOfSound);
            return;
        }
        if (context) alcDestroyContext(context);
        context = nullptr;
        alcCloseDevice(device);
        device = nullptr;
    }
    printLine("WARNING: no sound device");
}

void applyMasterGain() {
    if (context) alListenerf(AL_GAIN, masterGain);
}

void applyListener() {
    if (!context) return;
    alListener3f(AL_POSITION, listenerPosition.x, listenerPosition.y, listenerPosition.z);
    alListener3f(AL_VELOCITY, listenerVelocity.x, listenerVelocity.y, listenerVelocity.z);
    const ALfloat orientation[6] = {listenerForward.x, listenerForward.y, listenerForward.z,
                                    listenerUp.x,      listenerUp.y,      listenerUp.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

void resetListenerAndGain() {
    listenerPosition = {0, 0, 0};
    listenerVelocity = {0, 0, 0};
    listenerForward = {0, 0, -1};
    listenerUp = {0, 1, 0};
    soundsPaused = false;
    masterGain = 1.0f;
    masterGainTarget = 1.0f;
    masterGainRate = 0.0f;
    applyMasterGain();
    applyListener();
}

bool readIntoBuffer(const std::string& path, ALuint buffer) {
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &data, &length)) {
        printLine("Could not open " + path + ": " + SDL_GetError());
        return false;
    }
    std::optional<SoundSamples> samples = convertSamples(spec.format, spec.channels, data, length);
    SDL_FreeWAV(data);
    if (!samples || samples->bytes.empty()) return false;
    alGetError();
    alBufferData(buffer, samples->format, samples->bytes.data(),
                 static_cast<ALsizei>(samples->bytes.size()), spec.freq);
    return alGetError() == AL_NO_ERROR;
}

float distanceToListener(vector p) { return length(p - listenerPosition); }

// A one-shot playing now, which a starting one may cut off.
bool holdsVoice(const SoundSource& s) { return audible(s.source) && !s.looping && !s.finished; }

void cutOff(SoundSource& s) {
    s.markFinished();
    s.release();
}

// Before a one-shot takes its OpenAL source: the oldest of its group goes when the group is
// full, and the quietest one-shot when too many play. False when the starting one is itself the
// quietest of too many.
bool makeRoomFor(const SoundSource& starting) {
    if (starting.voiceGroup != 0 && starting.voiceLimit > 0) {
        std::vector<SoundSource*> group;
        for (auto& s : liveSources)
            if (s.get() != &starting && holdsVoice(*s) && s->voiceGroup == starting.voiceGroup) group.push_back(s.get());
        // Oldest first, in the live list's order of creation.
        for (size_t i = 0; i + starting.voiceLimit <= group.size(); ++i) cutOff(*group[i]);
    }
    size_t playing = 0;
    SoundSource* quietest = nullptr;
    for (auto& s : liveSources) {
        if (s.get() == &starting || !holdsVoice(*s)) continue;
        ++playing;
        if (!quietest || s->heardGain() < quietest->heardGain()) quietest = s.get();
    }
    if (playing < maxPlayingOneShots) return true;
    if (starting.heardGain() <= quietest->heardGain()) return false;
    cutOff(*quietest);
    return true;
}

}  // namespace

std::optional<SoundSamples> convertSamples(uint16_t sdlFormat, int32_t channels,
                                           const uint8_t* data, size_t length) {
    if (channels != 1 && channels != 2) return std::nullopt;
    const bool stereo = channels == 2;
    SoundSamples out;
    size_t sampleBytes = 0;
    // The top bit flips between the signed and the unsigned form of the same sample; 16-bit
    // samples are little-endian, so it sits in the second byte.
    size_t flipEvery = 0, flipAt = 0;
    switch (sdlFormat) {
        case AUDIO_U8: sampleBytes = 1; break;
        case AUDIO_S8: sampleBytes = 1; flipEvery = 1; break;
        case AUDIO_S16LSB: sampleBytes = 2; break;
        case AUDIO_U16LSB: sampleBytes = 2; flipEvery = 2; flipAt = 1; break;
        default: return std::nullopt;
    }
    if (sampleBytes == 1) out.format = stereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
    else out.format = stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    const size_t frameBytes = sampleBytes * static_cast<size_t>(channels);
    out.bytes.assign(data, data + length - length % frameBytes);
    if (flipEvery)
        for (size_t i = flipAt; i < out.bytes.size(); i += flipEvery) out.bytes[i] ^= 0x80;
    return out;
}

SoundSource::SoundSource(uint32_t buffer) : buffer(buffer) { takeSource(); }

SoundSource::SoundSource(uint32_t buffer, Deferred) : buffer(buffer) {
    // With nothing to hear there is nothing to wait for: it is the silent stand-in at once.
    awaitingSource = context != nullptr && buffer != 0;
}

bool SoundSource::takeSource() {
    awaitingSource = false;
    if (!context || buffer == 0) return false;
    alGetError();
    ALuint made = 0;
    alGenSources(1, &made);
    if (alGetError() != AL_NO_ERROR) return false;
    source = made;
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    applySettings();
    return true;
}

void SoundSource::applySettings() {
    setPosition(position);
    setVelocity(velocity);
    setDirection(direction);
    if (looping) setLooping();
    setGain(gain);
    setPitch(pitch);
    setConeOuterGain(coneOuterGain);
    setConeInnerAngle(coneInnerAngle);
    setConeOuterAngle(coneOuterAngle);
    setReferenceDistance(referenceDistance);
    setRolloffFactor(rolloffFactor);
}

void SoundSource::markFinished() { finished = true; }

void SoundSource::setPosition(vector p) {
    position = p;
    if (audible(source)) alSource3f(source, AL_POSITION, p.x, p.y, p.z);
}

void SoundSource::setVelocity(vector v) {
    velocity = v;
    if (audible(source)) alSource3f(source, AL_VELOCITY, v.x, v.y, v.z);
}

void SoundSource::setDirection(vector d) {
    direction = d;
    if (audible(source)) alSource3f(source, AL_DIRECTION, d.x, d.y, d.z);
}

void SoundSource::setLooping() {
    looping = true;
    if (audible(source)) alSourcei(source, AL_LOOPING, AL_TRUE);
}

void SoundSource::setGain(float g) {
    gain = g;
    if (audible(source)) alSourcef(source, AL_GAIN, g);
}

void SoundSource::setPitch(float p) {
    pitch = p;
    if (audible(source)) alSourcef(source, AL_PITCH, p);
}

void SoundSource::setConeOuterGain(float g) {
    coneOuterGain = g;
    if (audible(source)) alSourcef(source, AL_CONE_OUTER_GAIN, g);
}

void SoundSource::setConeInnerAngle(float degrees) {
    coneInnerAngle = degrees;
    if (audible(source)) alSourcef(source, AL_CONE_INNER_ANGLE, degrees);
}

void SoundSource::setConeOuterAngle(float degrees) {
    coneOuterAngle = degrees;
    if (audible(source)) alSourcef(source, AL_CONE_OUTER_ANGLE, degrees);
}

void SoundSource::setReferenceDistance(float d) {
    referenceDistance = d;
    if (audible(source)) alSourcef(source, AL_REFERENCE_DISTANCE, d);
}

void SoundSource::setRolloffFactor(float f) {
    rolloffFactor = f;
    if (audible(source)) alSourcef(source, AL_ROLLOFF_FACTOR, f);
}

void SoundSource::limitVoices(int64_t group, size_t limit) {
    voiceGroup = group;
    voiceLimit = limit;
}

float SoundSource::heardGain() const {
    // OpenAL's default distance model, AL_INVERSE_DISTANCE_CLAMPED.
    const float d = std::max(distanceToListener(position), referenceDistance);
    const float falloff = referenceDistance + rolloffFactor * (d - referenceDistance);
    // OpenAL holds a source's gain to at most 1 (AL_MAX_GAIN).
    const float g = std::min(gain, 1.0f);
    return falloff > 0.0f ? g * referenceDistance / falloff : g;
}

void SoundSource::update(const Camera&, float dt) {
    // A one-shot with nothing to hear is over at once; a looping one lasts until its owner
    // ends it, as it would with sound.
    if (!awaitingSource && state() == AL_STOPPED && (audible(source) || !looping)) finished = true;
    if (!ownVelocity) setVelocity(listenerVelocity);
    if (atListener) setPosition(listenerPosition);
    if (delayedStart) updateDelayedStart(dt);
    if (delayedStop) updateDelayedStop(dt);
}

void SoundSource::play() {
    if (audible(source)) alSourcePlay(source);
}

void SoundSource::pause() {
    if (audible(source)) alSourcePause(source);
}

void SoundSource::startDelayed() {
    delayedStart = true;
    delayTimer = soundFrontHeadStart;
    pause();
}

void SoundSource::endDelay() {
    delayedStart = false;
    if (awaitingSource && !(makeRoomFor(*this) && takeSource())) {
        // No room, or OpenAL has no source left: this one is not heard.
        markFinished();
        return;
    }
    if (!soundsPaused) play();
}

void SoundSource::updateDelayedStart(float dt) {
    delayTimer += dt;
    if (delayTimer * speedOfSound >= distanceToListener(position)) endDelay();
}

void SoundSource::stopDelayed() {
    delayedStop = true;
    delayTimer = 0.0f;
}

void SoundSource::updateDelayedStop(float dt) {
    delayTimer += dt;
    if (delayTimer * speedOfSound >= distanceToListener(position)) markFinished();
}

void SoundSource::release() {
    if (audible(source)) alDeleteSources(1, &source);
    source = 0;
    awaitingSource = false;
}

int32_t SoundSource::state() const {
    if (awaitingSource) return AL_PAUSED;
    if (!audible(source)) return AL_STOPPED;
    ALint value = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &value);
    return value;
}

void initSound(bool enabled) {
    if (device) shutdownSound();
    if (enabled) openContext();
    else printLine("WARNING: no sound device");
    resetListenerAndGain();
}

void shutdownSound() {
    for (auto& source : liveSources) source->release();
    liveSources.clear();
    if (context)
        for (auto& [name, buffer] : buffers) alDeleteBuffers(1, &buffer);
    buffers.clear();
    failedSounds.clear();
    if (context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        context = nullptr;
    }
    if (device) {
        alcCloseDevice(device);
        device = nullptr;
    }
    resetListenerAndGain();
}

bool soundDeviceOpen() { return context != nullptr; }

bool loadSound(const std::string& name) {
    if (buffers.contains(name)) return true;
    // Without a device there is nothing to keep a buffer in: no file is read.
    if (!context || failedSounds.contains(name)) return false;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() == AL_NO_ERROR && readIntoBuffer("sound/" + name + ".wav", buffer)) {
        buffers.emplace(name, buffer);
        printLine("Loaded sound: " + name);
        return true;
    }
    printLine("Problem loading sound: " + name);
    if (buffer != 0) alDeleteBuffers(1, &buffer);
    failedSounds.insert(name);
    return false;
}

uint32_t soundBuffer(const std::string& name) {
    if (!loadSound(name)) return 0;
    return buffers.at(name);
}

void addToLiveSounds(std::shared_ptr<SoundSource> source) {
    liveSources.push_back(std::move(source));
}

std::weak_ptr<SoundSource> playSound(const std::string& name, bool loop) {
    auto source = std::make_shared<SoundSource>(soundBuffer(name));
    if (loop) source->setLooping();
    if (!soundsPaused) source->play();
    addToLiveSounds(source);
    return source;
}

std::weak_ptr<SoundSource> playSoundAt(const std::string& name, vector p, bool loop) {
    if (loop) {
        std::weak_ptr<SoundSource> handle = playSound(name, loop);
        handle.lock()->setPosition(p);
        return handle;
    }
    auto source = std::make_shared<SoundSource>(soundBuffer(name), SoundSource::deferred);
    source->setPosition(p);
    source->startDelayed();
    addToLiveSounds(source);
    return source;
}

void pauseSounds() {
    soundsPaused = true;
    for (auto& source : liveSources) source->pause();
}

void resumeSounds() {
    soundsPaused = false;
    for (auto& source : liveSources)
        if (!source->delayedStart) source->play();
}

void removeAllSounds() {
    for (auto& source : liveSources) source->markFinished();
}

void updateSounds(const Camera& camera, float dt, bool paused) {
    if (soundsPaused && !paused) resumeSounds();
    if (paused && !soundsPaused) pauseSounds();
    if (masterGain != masterGainTarget) {
        masterGain = moveTowards(masterGain, masterGainTarget, dt * masterGainRate);
        applyMasterGain();
    }
    listenerPosition = camera.position;
    listenerForward = camera.forward;
    listenerUp = camera.up;
    listenerVelocity = camera.velocity;
    applyListener();

    // By index: an update may start new sounds, which join the end of the list. A source only
    // counts as ended when it is finished after its own update, so one that another source's
    // update ends goes at the next frame.
    std::unordered_set<const SoundSource*> ended;
    for (size_t i = 0; i < liveSources.size(); ++i) {
        std::shared_ptr<SoundSource> source = liveSources[i];
        source->update(camera, dt);
        if (source->finished) ended.insert(source.get());
    }
    if (ended.empty()) return;
    std::erase_if(liveSources, [&](const std::shared_ptr<SoundSource>& source) {
        if (!ended.contains(source.get())) return false;
        source->release();
        return true;
    });
}

void setSoundVolume(float volume, float seconds) {
    masterGainTarget = volume > 0.0f ? volume : 0.0f;
    if (!(seconds > 0.0f)) {
        // An immediate change goes to OpenAL now: the frame update only passes on fades.
        masterGain = masterGainTarget;
        masterGainRate = 0.0f;
        applyMasterGain();
        return;
    }
    masterGainRate = std::abs(masterGainTarget - masterGain) / seconds;
}

size_t liveSoundCount() { return liveSources.size(); }

size_t openAlSourceCount() {
    return size_t(std::count_if(liveSources.begin(), liveSources.end(),
                                [](const std::shared_ptr<SoundSource>& s) { return audible(s->source); }));
}

}  // namespace zelmora
