// Sound effects: positional OpenAL sources fed from WAV files in "sound/". Every playing sound
// is one SoundSource in the live list, updated once a frame and deleted once it has finished. The
// listener follows the camera; a one-shot placed in the world starts only when its sound front
// reaches the listener; a master gain fades; everything pauses with the game.
//
// The sound system owns every source. Callers get a std::weak_ptr: a finished source is deleted
// at the next updateSounds whoever still holds a handle, and a handle that no longer locks means
// the sound is over.
//
// No device (the setting `nosounds`, or a machine without a sound card) is a normal case: every
// call still works and is silent, a one-shot finishes at its first update, and nothing is read
// or kept that could grow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/utils.h"

namespace zelmora {

class Camera;

// Units per second, for the sound front and for the cut-off of a delayed stop.
inline constexpr float speedOfSound = 700.0f;
// A placed one-shot waits at least this long, so that it never starts inside the frame that
// made it, before the listener has moved there.
inline constexpr float soundFrontHeadStart = 0.02f;
// Distance within which a source plays at full gain.
inline constexpr float soundReferenceDistance = 30.0f;
// One-shots that hold an OpenAL source at once. OpenAL Soft mixes at most 256 sources, and the
// looping wind and engine sounds of every aircraft and rocket need theirs; a long burst of many
// guns, every shot a sound, would take them all. Beyond this the quietest one-shot gives way.
inline constexpr size_t maxPlayingOneShots = 64;

class SoundSource {
public:
    // A source of that OpenAL buffer (0: a silent stand-in). Sources are made through addSound,
    // which puts them in the live list; one made otherwise is never updated nor freed by AL.
    explicit SoundSource(uint32_t buffer);
    // The same, taking its OpenAL source only when it starts (a one-shot placed in the world,
    // which may wait seconds for its sound front).
    enum Deferred { deferred };
    SoundSource(uint32_t buffer, Deferred);
    // Never calls OpenAL: the source is released by the sound system before it is dropped.
    virtual ~SoundSource() = default;
    SoundSource(const SoundSource&) = delete;
    SoundSource& operator=(const SoundSource&) = delete;

    virtual void markFinished();
    virtual void setPosition(vector p);
    virtual void setVelocity(vector v);
    virtual void setDirection(vector d);
    virtual void setLooping();
    virtual void setGain(float g);
    virtual void setPitch(float p);
    virtual void setConeOuterGain(float g);
    virtual void setConeInnerAngle(float degrees);
    virtual void setConeOuterAngle(float degrees);
    virtual void setReferenceDistance(float d);
    virtual void setRolloffFactor(float f);
    // Once a frame from updateSounds, after the listener has moved.
    virtual void update(const Camera& camera, float dt);
    virtual void play();
    virtual void startDelayed();
    virtual void endDelay();
    virtual void updateDelayedStart(float dt);
    virtual void stopDelayed();
    virtual void updateDelayedStop(float dt);
    virtual void pause();

    // Deletes the OpenAL source; from then on every call is silent.
    void release();
    // OpenAL's state of the source (AL_INITIAL, AL_PLAYING, AL_PAUSED, AL_STOPPED); AL_STOPPED
    // for a silent stand-in, AL_PAUSED for one still waiting for its OpenAL source.
    [[nodiscard]] int32_t state() const;
    // At most `limit` one-shots of the group (a gun: its owner's id, never 0) play at once; when
    // one more starts, the group's oldest is cut off. Set before the sound starts.
    void limitVoices(int64_t group, size_t limit);
    // The gain OpenAL gives it at the listener's distance (inverse distance, clamped).
    [[nodiscard]] float heardGain() const;

    // The OpenAL source; 0 when there is nothing to hear (no device, no buffer, released).
    uint32_t source = 0;
    // To be deleted at the next updateSounds.
    bool finished = false;
    // Waiting for the sound front to reach the listener.
    bool delayedStart = false;
    // Cut off when the cut-off, travelling like the sound front, reaches the listener.
    bool delayedStop = false;
    float delayTimer = 0.0f;  // seconds
    // When false every update gives the source the listener's velocity (no Doppler shift).
    bool ownVelocity = false;
    float gain = 1.0f;
    float pitch = 1.0f;
    // Every update moves the source onto the listener (chalk, radio squelch, red-out tone).
    bool atListener = false;
    vector position{0, 0, 0};
    // A looping source ends only when its owner ends it, also when it is silent.
    bool looping = false;
    // The buffer it plays, and whether it still waits to take its OpenAL source.
    uint32_t buffer = 0;
    bool awaitingSource = false;
    int64_t voiceGroup = 0;
    size_t voiceLimit = 0;
    // The settings last made, handed to OpenAL also when the source is taken later.
    vector velocity{0, 0, 0};
    vector direction{0, 0, 0};
    float coneOuterGain = 0.0f;
    float coneInnerAngle = 360.0f;
    float coneOuterAngle = 360.0f;
    float referenceDistance = soundReferenceDistance;
    float rolloffFactor = 1.0f;

private:
    // Takes the OpenAL source and hands it every setting; false when there is none to take.
    bool takeSource();
    void applySettings();
};

// The listener, as the last updateSounds left it.
inline vector listenerPosition{0, 0, 0};
inline vector listenerVelocity{0, 0, 0};
inline vector listenerForward{0, 0, -1};
inline vector listenerUp{0, 1, 0};
inline bool soundsPaused = false;
inline float masterGain = 1.0f;
inline float masterGainTarget = 1.0f;
inline float masterGainRate = 0.0f;  // gain per second

// Opens the sound device and its context when enabled (else warns that there is none), and
// puts the listener and the master gain to their start values.
void initSound(bool enabled);
// Deletes every live source and every cached buffer, destroys the context and closes the
// device; initSound may run again afterwards.
void shutdownSound();
[[nodiscard]] bool soundDeviceOpen();

// Makes sure the buffer of "sound/" name ".wav" is cached; true when it is. A file that cannot
// be loaded is reported once and never tried again.
bool loadSound(const std::string& name);
// The cached buffer of that sound (loading it first), 0 when there is none.
[[nodiscard]] uint32_t soundBuffer(const std::string& name);

// Puts a new source of any SoundSource type into the live list and hands back its handle.
void addToLiveSounds(std::shared_ptr<SoundSource> source);
template <class T, class... Args>
std::weak_ptr<T> addSound(Args&&... args) {
    auto source = std::make_shared<T>(std::forward<Args>(args)...);
    addToLiveSounds(source);
    return source;
}

// A new source of that sound, looping or not, playing unless the sounds are paused.
std::weak_ptr<SoundSource> playSound(const std::string& name, bool loop);
// The same placed at p; a one-shot then waits for its sound front.
std::weak_ptr<SoundSource> playSoundAt(const std::string& name, vector p, bool loop);
void pauseSounds();
void resumeSounds();
// Every live source ends at the next updateSounds (a level reset).
void removeAllSounds();
// The frame's update with the simulated time and the game's pause flag: pause, master gain,
// listener, every source, then the finished ones deleted.
void updateSounds(const Camera& camera, float dt, bool paused);
// Fades the master gain to max(volume, 0) over that many seconds; at once for 0 or less.
void setSoundVolume(float volume, float seconds);
[[nodiscard]] size_t liveSoundCount();
// Live sources that hold an OpenAL source.
[[nodiscard]] size_t openAlSourceCount();

// Samples as OpenAL takes them: its format and the bytes.
struct SoundSamples {
    int32_t format = 0;  // AL_FORMAT_MONO8 ... AL_FORMAT_STEREO16
    std::vector<uint8_t> bytes;
};
// Converts the WAV loader's samples (an SDL audio format, channels, bytes) to what OpenAL
// takes: 8-bit as unsigned, 16-bit little-endian as signed, one or two channels; a trailing
// partial frame is dropped. Nothing for any other format or channel count.
[[nodiscard]] std::optional<SoundSamples> convertSamples(uint16_t sdlFormat, int32_t channels,
                                                         const uint8_t* data, size_t length);

}  // namespace zelmora
