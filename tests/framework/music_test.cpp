#include "framework/music.h"

#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "support/testSounds.h"
#include "support/testing.h"

namespace zelmora {
namespace {

// Runs on SDL's dummy audio driver: the mixer opens and plays, into nothing.
class MusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("sound/tune.wav", testing::wavFile(3.0f, 2));
        initMusic(true);
        ASSERT_NE(Mix_QuerySpec(nullptr, nullptr, nullptr), 0) << "the mixer did not open";
    }
    void TearDown() override { closeMusic(); }

    testing::ScopedEnvironment dummyAudio{"SDL_AUDIODRIVER", "dummy"};
    testing::TempDir dir;
};

TEST(MixerVolume, TruncatesTowardZeroAndStaysInTheMixersRange) {
    const std::pair<float, int32_t> cases[] = {
        {0.5f, 64}, {0.999f, 127}, {1, 128}, {0, 0}, {2, 128}, {-0.5f, 0}, {NAN, 0}};
    for (auto [volume, expected] : cases) EXPECT_EQ(mixerVolume(volume), expected) << volume;
}

TEST_F(MusicTest, PlaySetsTheVolumeOfTheChannelItPlaysOn) {
    Music music("tune.wav", -1);
    ASSERT_NE(music.chunk, nullptr);
    for (auto [volume, expected] : {std::pair{0.5f, 64}, {0.999f, 127}}) {
        const int32_t channel = music.play(0, volume);
        ASSERT_GE(channel, 0);
        EXPECT_EQ(Mix_Volume(channel, -1), expected) << volume;
        EXPECT_TRUE(music.isPlaying());
        Mix_HaltChannel(-1);
    }
    EXPECT_FALSE(music.isPlaying());
    EXPECT_GE(music.playOnce(1), 0);
    EXPECT_GE(music.fadeOut(50), 1);
}

TEST_F(MusicTest, AMissingFileIsReportedOnceAndNeverReachesTheMixer) {
    Mix_Volume(-1, 10);
    testing::CaptureStdout out;
    Music first("none.ogg", -1);
    Music second("none.ogg", -1);
    const std::string log = out.take();
    EXPECT_EQ(log, "Could not load sound file sound/none.ogg\r\n");
    EXPECT_EQ(first.play(-1, 1), -1);
    EXPECT_EQ(second.playOnce(1), -1);
    for (int channel = 0; channel < 16; ++channel)
        EXPECT_EQ(Mix_Volume(channel, -1), 10) << "channel " << channel << " was changed";
    EXPECT_FALSE(first.isPlaying());
    EXPECT_EQ(first.fadeOut(100), -1);
}

TEST_F(MusicTest, WithMusicOffNothingLoadsAndNothingPlays) {
    closeMusic();
    testing::CaptureStdout out;
    initMusic(false);
    Music music("tune.wav", -1);
    EXPECT_EQ(music.chunk, nullptr);
    EXPECT_EQ(music.play(-1, 1), -1);
    EXPECT_FALSE(music.isPlaying());
    EXPECT_EQ(music.fadeOut(100), -1);
    EXPECT_EQ(out.take(), "");
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
}

TEST_F(MusicTest, ClosingFreesTheSamplesAndTheMixer) {
    Music music("tune.wav", -1);
    music.play(-1, 1);
    closeMusic();
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
    EXPECT_FALSE(musicEnabled);
    // Open again, the file is loaded afresh.
    initMusic(true);
    Music again("tune.wav", -1);
    EXPECT_NE(again.chunk, nullptr);
    EXPECT_GE(again.play(0, 1), 0);
}

}  // namespace
}  // namespace zelmora
