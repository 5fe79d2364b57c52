#include "framework/sound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "framework/camera.h"
#include "support/testSounds.h"
#include "support/testing.h"

namespace zelmora {
namespace {

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Runs on OpenAL Soft's null output: a real device and context that mix in real time into
// nothing, so states, gains and timings are OpenAL's own.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("sound/long.wav", testing::wavFile(5.0f));
        dir.write("sound/blip.wav", testing::wavFile(0.05f, 1, 8));
        dir.write("sound/stereo.wav", testing::wavFile(0.1f, 2));
        dir.write("sound/three.wav", testing::wavFile(0.1f, 3));
        initSound(true);
        ASSERT_TRUE(soundDeviceOpen());
    }
    void TearDown() override { shutdownSound(); }

    void frames(int n, float dt, bool paused = false) {
        for (int i = 0; i < n; ++i) updateSounds(camera, dt, paused);
    }
    static float listenerGain() {
        ALfloat gain = -1;
        alGetListenerf(AL_GAIN, &gain);
        return gain;
    }

    testing::ScopedEnvironment nullOutput{"ALSOFT_DRIVERS", "null"};
    testing::TempDir dir;
    Camera camera;
};

TEST_F(SoundTest, OpeningListsTheDevicesAndFallsBackToTheDefault) {
    shutdownSound();
    testing::CaptureStdout out;
    initSound(true);
    const std::string log = out.take();
    EXPECT_NE(log.find("Available OpenAL sound devices: "), std::string::npos) << log;
    EXPECT_NE(log.find("WARNING: cannot find the OpenALsoft device (DirectSound Software)"),
              std::string::npos) << log;
    EXPECT_NE(log.find("WARNING: will try the default device; it may not work well"),
              std::string::npos) << log;
    EXPECT_NE(log.find("Using sound device: "), std::string::npos) << log;
    EXPECT_NE(alcGetCurrentContext(), nullptr);
}

TEST_F(SoundTest, TheDopplerShiftTakesTheSpeedOfTheSoundFronts) {
    EXPECT_FLOAT_EQ(alGetFloat(AL_SPEED_OF_SOUND), speedOfSound);
    EXPECT_FLOAT_EQ(alGetFloat(AL_DOPPLER_FACTOR), 1);
}

// Each auxiliary send is mixing state in every one of OpenAL Soft's 256 voices, which it
// allocates with the context; the game plays no effects.
TEST_F(SoundTest, TheContextKeepsNoAuxiliarySends) {
    ALCdevice* current = alcGetContextsDevice(alcGetCurrentContext());
    ASSERT_NE(current, nullptr);
    ALCint sends = -1;
    alcGetIntegerv(current, ALC_MAX_AUXILIARY_SENDS, 1, &sends);
    EXPECT_EQ(sends, 0);
}

struct DelayCase {
    float distance;
    int updates;  // frames of 1/64 s until the sound front arrives
};

TEST_F(SoundTest, APlacedOneShotStartsWhenItsSoundFrontReachesTheListener) {
    // 0.02 s head start + n / 64 s must reach distance / 700.
    for (auto [distance, updates] : {DelayCase{1400, 127}, {700, 63}, {14.5f, 1}, {0, 1}}) {
        std::shared_ptr<SoundSource> source = playSoundAt("long", {0, 0, distance}, false).lock();
        ASSERT_TRUE(source);
        EXPECT_EQ(source->state(), AL_PAUSED);
        int n = 0;
        while (source->delayedStart && n < 1000) {
            updateSounds(camera, 1.0f / 64, false);
            ++n;
            EXPECT_EQ(source->state(), source->delayedStart ? AL_PAUSED : AL_PLAYING);
        }
        EXPECT_EQ(n, updates) << "at " << distance;
        source->markFinished();
        frames(1, 0);
    }
}

TEST_F(SoundTest, APlacedLoopStartsAtOnce) {
    std::shared_ptr<SoundSource> source = playSoundAt("long", {0, 0, 5000}, true).lock();
    EXPECT_FALSE(source->delayedStart);
    EXPECT_EQ(source->state(), AL_PLAYING);
    ALfloat position[3] = {};
    alGetSourcefv(source->source, AL_POSITION, position);
    EXPECT_FLOAT_EQ(position[2], 5000);
}

TEST_F(SoundTest, AOneShotIsDeletedAfterItHasPlayedToItsEnd) {
    std::weak_ptr<SoundSource> handle = playSound("blip", false);
    const uint32_t name = handle.lock()->source;
    EXPECT_NE(name, 0u);
    EXPECT_TRUE(testing::waitUntil([&] {
        frames(1, 0.01f);
        return liveSoundCount() == 0;
    }, std::chrono::seconds(5)));
    EXPECT_EQ(liveSoundCount(), 0u);
    EXPECT_TRUE(handle.expired());
    EXPECT_EQ(alIsSource(name), AL_FALSE);
}

TEST_F(SoundTest, ASourceReleasedByItsOwnerGoesAtTheNextUpdateAndItsHandleLapses) {
    std::weak_ptr<SoundSource> engine = playSound("long", true);
    std::weak_ptr<SoundSource> other = playSound("long", true);
    frames(10, 0.01f);
    ASSERT_FALSE(engine.expired());
    const uint32_t name = engine.lock()->source;
    engine.lock()->markFinished();
    frames(1, 0.01f);
    EXPECT_TRUE(engine.expired());
    EXPECT_EQ(alIsSource(name), AL_FALSE);
    EXPECT_EQ(liveSoundCount(), 1u);
    EXPECT_EQ(other.lock()->state(), AL_PLAYING);
}

TEST_F(SoundTest, AHeldSourceStaysSilentAfterItIsDeleted) {
    std::shared_ptr<SoundSource> held = playSound("long", true).lock();
    held->markFinished();
    frames(1, 0.01f);
    EXPECT_EQ(held->source, 0u);
    held->setGain(0.5f);
    held->play();
    EXPECT_EQ(held->state(), AL_STOPPED);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(SoundTest, RemovingAllSoundsEmptiesTheLiveListAtTheNextUpdate) {
    playSound("long", true);
    playSound("blip", false);
    playSoundAt("long", {0, 0, 3000}, false);
    removeAllSounds();
    EXPECT_EQ(liveSoundCount(), 3u);
    frames(1, 0.01f);
    EXPECT_EQ(liveSoundCount(), 0u);
}

TEST_F(SoundTest, ADelayedStopCutsTheSoundWhenTheCutOffReachesTheListener) {
    std::weak_ptr<SoundSource> handle = playSound("long", true);
    handle.lock()->setPosition({0, 0, 70});  // 0.1 s away
    handle.lock()->stopDelayed();
    frames(6, 1.0f / 64);
    EXPECT_FALSE(handle.expired());
    frames(1, 1.0f / 64);  // marked finished at the 7th, deleted at the next
    frames(1, 1.0f / 64);
    EXPECT_TRUE(handle.expired());
}

struct GainStep {
    float volume;
    float seconds;
    int frames;       // then this many frames of 1/4 s
    float expected;   // listener gain afterwards
};

TEST_F(SoundTest, TheMasterGainReachesOpenAlAtOnceOrFadesOverItsTime) {
    const GainStep steps[] = {
        {0, 0, 0, 0},        // silences at once, before any update
        {1, 2, 4, 0.5f},     // half way after 1 s
        {1, 2, 4, 0.75f},    // restarted from 0.5: the rest of the way takes 2 s again
        {0.25f, -1, 0, 0.25f},  // a negative time acts at once
        {-3, 0, 0, 0},       // no gain below 0
        {1, 0.5f, 8, 1},     // never past the target
    };
    for (const GainStep& step : steps) {
        setSoundVolume(step.volume, step.seconds);
        frames(step.frames, 0.25f);
        EXPECT_FLOAT_EQ(masterGain, step.expected) << step.volume << " over " << step.seconds;
        EXPECT_FLOAT_EQ(listenerGain(), step.expected) << step.volume << " over " << step.seconds;
    }
}

TEST_F(SoundTest, TheListenerFollowsTheCameraAndSourcesTakeItsVelocity) {
    camera.position = {1, 2, 3};
    camera.velocity = {0, 0, -50};
    camera.forward = {1, 0, 0};
    camera.up = {0, 0, 1};
    std::shared_ptr<SoundSource> still = playSound("long", true).lock();
    std::shared_ptr<SoundSource> chalk = playSound("long", true).lock();
    chalk->atListener = true;
    std::shared_ptr<SoundSource> engine = playSound("long", true).lock();
    engine->ownVelocity = true;
    engine->setVelocity({7, 0, 0});
    frames(1, 0.01f);

    ALfloat p[3], v[3], o[6];
    alGetListenerfv(AL_POSITION, p);
    alGetListenerfv(AL_VELOCITY, v);
    alGetListenerfv(AL_ORIENTATION, o);
    EXPECT_EQ((vector{p[0], p[1], p[2]}), (vector{1, 2, 3}));
    EXPECT_EQ((vector{v[0], v[1], v[2]}), (vector{0, 0, -50}));
    EXPECT_EQ((vector{o[0], o[1], o[2]}), (vector{1, 0, 0}));
    EXPECT_EQ((vector{o[3], o[4], o[5]}), (vector{0, 0, 1}));
    alGetSourcefv(still->source, AL_VELOCITY, v);
    EXPECT_EQ((vector{v[0], v[1], v[2]}), (vector{0, 0, -50})) << "no Doppler shift";
    alGetSourcefv(engine->source, AL_VELOCITY, v);
    EXPECT_EQ((vector{v[0], v[1], v[2]}), (vector{7, 0, 0}));
    alGetSourcefv(chalk->source, AL_POSITION, p);
    EXPECT_EQ((vector{p[0], p[1], p[2]}), (vector{1, 2, 3}));
}

TEST_F(SoundTest, PausedSoundsWaitAndResumeTogetherExceptThoseWaitingForTheirFront) {
    std::shared_ptr<SoundSource> before = playSound("long", true).lock();
    frames(1, 0.01f, true);
    EXPECT_TRUE(soundsPaused);
    EXPECT_EQ(before->state(), AL_PAUSED);
    std::shared_ptr<SoundSource> during = playSound("long", false).lock();
    std::shared_ptr<SoundSource> far = playSoundAt("long", {0, 0, 7000}, false).lock();
    frames(3, 0, true);
    EXPECT_EQ(during->state(), AL_INITIAL);
    frames(1, 0.01f, false);
    EXPECT_FALSE(soundsPaused);
    EXPECT_EQ(before->state(), AL_PLAYING);
    EXPECT_EQ(during->state(), AL_PLAYING);
    EXPECT_NE(far->state(), AL_PLAYING);
    EXPECT_TRUE(far->delayedStart);
}

TEST_F(SoundTest, AMissingFileIsReportedOnceAndItsSoundsAreSilentStandIns) {
    testing::CaptureStdout out;
    std::shared_ptr<SoundSource> shot = playSound("missing", false).lock();
    for (int i = 0; i < 5; ++i) playSoundAt("missing", {0, 0, 100}, false);
    std::shared_ptr<SoundSource> loop = playSound("missing", true).lock();
    const std::string log = out.take();
    EXPECT_EQ(occurrences(log, "Could not open sound/missing.wav: "), 1) << log;
    EXPECT_EQ(occurrences(log, "Problem loading sound: missing"), 1) << log;
    EXPECT_EQ(shot->source, 0u);
    loop->setGain(0.3f);
    loop->setPitch(1.2f);
    EXPECT_FLOAT_EQ(loop->gain, 0.3f);
    frames(1, 0.01f);
    EXPECT_EQ(liveSoundCount(), 1u) << "only the looping stand-in waits for its owner";
    loop->markFinished();
    frames(1, 0.01f);
    EXPECT_EQ(liveSoundCount(), 0u);
}

TEST_F(SoundTest, LoadingReportsEachFileAndKeepsTheBuffer) {
    testing::CaptureStdout out;
    EXPECT_TRUE(loadSound("stereo"));
    EXPECT_TRUE(loadSound("stereo"));
    EXPECT_FALSE(loadSound("three"));
    const std::string log = out.take();
    EXPECT_EQ(occurrences(log, "Loaded sound: stereo"), 1) << log;
    EXPECT_EQ(occurrences(log, "Problem loading sound: three"), 1) << log;
    ALint channels = 0;
    alGetBufferi(soundBuffer("stereo"), AL_CHANNELS, &channels);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(soundBuffer("three"), 0u);
}

// A sound of its own kind, as the wind and engine sounds are.
class CountingSound : public SoundSource {
public:
    using SoundSource::SoundSource;
    void update(const Camera& camera, float dt) override {
        ++updates;
        if (updates == 1) playSound("blip", false);
        SoundSource::update(camera, dt);
    }
    int updates = 0;
};

TEST_F(SoundTest, ASourceOfItsOwnKindIsUpdatedEveryFrameAndMayStartSounds) {
    std::weak_ptr<CountingSound> handle = addSound<CountingSound>(soundBuffer("long"));
    handle.lock()->setLooping();
    handle.lock()->play();
    frames(3, 0.01f);
    EXPECT_EQ(handle.lock()->updates, 3);
    EXPECT_EQ(liveSoundCount(), 2u);
}

TEST_F(SoundTest, ShutDownClosesTheDeviceAndLetsHandlesLapse) {
    std::weak_ptr<SoundSource> handle = playSound("long", true);
    loadSound("blip");
    shutdownSound();
    EXPECT_TRUE(handle.expired());
    EXPECT_EQ(liveSoundCount(), 0u);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(soundDeviceOpen());
    initSound(true);
    EXPECT_EQ(playSound("long", false).lock()->state(), AL_PLAYING);
}

TEST_F(SoundTest, OneShotsOnTheirWayHoldNoOpenAlSourceSoLoopsStillGetTheirs) {
    // A long burst heard from 2 km: every shot waits almost 3 s for its sound front.
    for (int i = 0; i < 1000; ++i) playSoundAt("long", {0, 0, 2000}, false);
    frames(1, 1.0f / 64);
    EXPECT_EQ(liveSoundCount(), 1000u);
    EXPECT_EQ(openAlSourceCount(), 0u);
    std::shared_ptr<SoundSource> engine = playSound("long", true).lock();
    EXPECT_NE(engine->source, 0u);
    EXPECT_EQ(engine->state(), AL_PLAYING);
    // The fronts arrive: the one-shots start, as many as may play at once.
    frames(200, 1.0f / 64);
    EXPECT_EQ(openAlSourceCount(), maxPlayingOneShots + 1);
    EXPECT_EQ(engine->state(), AL_PLAYING);
}

TEST_F(SoundTest, AFullGroupCutsItsOldestWhenOneMoreStarts) {
    std::vector<std::shared_ptr<SoundSource>> gun, other;
    for (int i = 0; i < 6; ++i) {
        gun.push_back(playSoundAt("long", {0, 0, 0}, false).lock());
        gun.back()->limitVoices(7, 4);
        other.push_back(playSoundAt("long", {0, 0, 0}, false).lock());
        other.back()->limitVoices(8, 4);
        frames(1, 1.0f / 64);
    }
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const bool kept = i >= 2;
        EXPECT_EQ(gun[size_t(i)]->state(), kept ? AL_PLAYING : AL_STOPPED);
        EXPECT_EQ(gun[size_t(i)]->finished, !kept);
        EXPECT_EQ(other[size_t(i)]->state(), kept ? AL_PLAYING : AL_STOPPED);
    }
    EXPECT_EQ(openAlSourceCount(), 8u);
    frames(1, 1.0f / 64);
    EXPECT_EQ(liveSoundCount(), 8u);
}

TEST_F(SoundTest, TooManyOneShotsTheQuietestGivesWay) {
    // Gains rising with the order of making; all start at the first update.
    std::vector<std::shared_ptr<SoundSource>> shots;
    for (size_t i = 0; i < maxPlayingOneShots + 10; ++i) {
        shots.push_back(playSoundAt("long", {0, 0, 0}, false).lock());
        shots.back()->setGain(0.1f + 0.001f * float(i));
    }
    frames(1, 1.0f / 64);
    EXPECT_EQ(openAlSourceCount(), maxPlayingOneShots);
    EXPECT_TRUE(shots[0]->finished);
    EXPECT_EQ(shots.back()->state(), AL_PLAYING);
    // One heard louder takes the place of the quietest playing; one heard quieter is not played.
    std::shared_ptr<SoundSource> near = playSoundAt("long", {0, 0, 20}, false).lock();
    std::shared_ptr<SoundSource> far = playSoundAt("long", {0, 0, 20}, false).lock();
    far->setReferenceDistance(1);
    far->setRolloffFactor(20);
    frames(1, 1.0f / 64);
    EXPECT_EQ(near->state(), AL_PLAYING);
    EXPECT_TRUE(far->finished);
    EXPECT_EQ(far->source, 0u);
    EXPECT_EQ(openAlSourceCount(), maxPlayingOneShots);
}

TEST(SoundWithoutDevice, EveryCallIsSilentOneShotsEndAtOnceAndNothingGrows) {
    testing::TempDir dir;
    dir.write("sound/blip.wav", testing::wavFile(0.05f));
    testing::CaptureStdout out;
    initSound(false);
    Camera camera;
    for (int i = 0; i < 1000; ++i) {
        std::shared_ptr<SoundSource> shot = playSoundAt("blip", {0, 0, 500}, false).lock();
        shot->setGain(0.5f);
        updateSounds(camera, 0.01f, false);
        EXPECT_EQ(liveSoundCount(), 0u);
    }
    std::shared_ptr<SoundSource> wind = playSound("blip", true).lock();
    setSoundVolume(0, 1);
    updateSounds(camera, 0.5f, false);
    EXPECT_FLOAT_EQ(masterGain, 0.5f);
    EXPECT_EQ(liveSoundCount(), 1u);
    wind->markFinished();
    updateSounds(camera, 0.01f, false);
    EXPECT_EQ(liveSoundCount(), 0u);
    shutdownSound();
    const std::string log = out.take();
    EXPECT_NE(log.find("WARNING: no sound device"), std::string::npos);
    EXPECT_EQ(log.find("sound: blip"), std::string::npos) << "no file is read without a device";
}

struct ConversionCase {
    uint16_t format;
    int32_t channels;
    std::vector<uint8_t> in;
    int32_t alFormat;  // 0: refused
    std::vector<uint8_t> out;
};

TEST(ConvertSamples, TakesEightAndSixteenBitInOpenAlsSignednessAndRefusesTheRest) {
    const ConversionCase cases[] = {
        {AUDIO_U8, 1, {0x00, 0x80, 0xff}, AL_FORMAT_MONO8, {0x00, 0x80, 0xff}},
        {AUDIO_U8, 2, {1, 2, 3, 4, 5}, AL_FORMAT_STEREO8, {1, 2, 3, 4}},
        {AUDIO_S8, 1, {0x00, 0x7f, 0x80}, AL_FORMAT_MONO8, {0x80, 0xff, 0x00}},
        {AUDIO_S16LSB, 1, {0x34, 0x12, 0xff}, AL_FORMAT_MONO16, {0x34, 0x12}},
        {AUDIO_S16LSB, 2, {1, 2, 3, 4}, AL_FORMAT_STEREO16, {1, 2, 3, 4}},
        {AUDIO_U16LSB, 1, {0x00, 0x80, 0xff, 0x7f}, AL_FORMAT_MONO16, {0x00, 0x00, 0xff, 0xff}},
        {AUDIO_S16MSB, 1, {0x12, 0x34}, 0, {}},
        {AUDIO_U16MSB, 1, {0x12, 0x34}, 0, {}},
        {AUDIO_S16LSB, 3, {1, 2, 3, 4, 5, 6}, 0, {}},
        {AUDIO_U8, 0, {1}, 0, {}},
    };
    for (const ConversionCase& c : cases) {
        std::optional<SoundSamples> got =
            convertSamples(c.format, c.channels, c.in.data(), c.in.size());
        if (c.alFormat == 0) {
            EXPECT_FALSE(got) << std::hex << c.format << " with " << c.channels << " channels";
            continue;
        }
        ASSERT_TRUE(got) << std::hex << c.format << " with " << c.channels << " channels";
        EXPECT_EQ(got->format, c.alFormat) << std::hex << c.format;
        EXPECT_EQ(got->bytes, c.out) << std::hex << c.format;
    }
}

}  // namespace
}  // namespace zelmora
