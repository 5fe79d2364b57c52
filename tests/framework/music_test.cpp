#include "framework/music.h"

#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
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

TEST_F(MusicTest, PlaySetsTheMusicVolume) {
    Music music("tune.wav");
    ASSERT_NE(music.stream, nullptr);
    for (auto [volume, expected] : {std::pair{0.5f, 64}, {0.999f, 127}}) {
        ASSERT_EQ(music.play(0, volume), 0);
        EXPECT_EQ(Mix_VolumeMusic(-1), expected) << volume;
        EXPECT_TRUE(music.isPlaying());
        Mix_HaltMusic();
    }
    EXPECT_FALSE(music.isPlaying());
    EXPECT_EQ(music.playOnce(1), 0);
    EXPECT_EQ(music.fadeOut(50), 1);
}

// The title screen starts the music again once it has ended: played once, it has to end.
TEST_F(MusicTest, APiecePlayedOnceEnds) {
    dir.write("sound/short.wav", testing::wavFile(0.3f, 2));
    Music music("short.wav");
    ASSERT_EQ(music.playOnce(1), 0);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_TRUE(testing::waitUntil([&] { return !music.isPlaying(); }, std::chrono::seconds(5)));
}

// Freeing a piece that is fading out would wait for the whole fade: quitting while the title
// music fades (three seconds after a flight was chosen) would hold up the shut-down.
TEST_F(MusicTest, ClosingDuringAFadeDoesNotWaitForIt) {
    Music music("tune.wav");
    ASSERT_EQ(music.playOnce(1), 0);
    ASSERT_EQ(music.fadeOut(3000), 1);
    const auto start = std::chrono::steady_clock::now();
    closeMusic();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}

TEST_F(MusicTest, AMissingFileIsReportedOnceAndNeverReachesTheMixer) {
    Mix_VolumeMusic(10);
    testing::CaptureStdout out;
    Music first("none.ogg");
    Music second("none.ogg");
    const std::string log = out.take();
    EXPECT_EQ(log, "Could not load sound file sound/none.ogg\r\n");
    EXPECT_EQ(first.play(-1, 1), -1);
    EXPECT_EQ(second.playOnce(1), -1);
    EXPECT_EQ(Mix_VolumeMusic(-1), 10);
    EXPECT_FALSE(first.isPlaying());
    EXPECT_EQ(first.fadeOut(100), -1);
}

TEST_F(MusicTest, WithMusicOffNothingLoadsAndNothingPlays) {
    closeMusic();
    testing::CaptureStdout out;
    initMusic(false);
    Music music("tune.wav");
    EXPECT_EQ(music.stream, nullptr);
    EXPECT_EQ(music.play(-1, 1), -1);
    EXPECT_FALSE(music.isPlaying());
    EXPECT_EQ(music.fadeOut(100), -1);
    EXPECT_EQ(out.take(), "");
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
}

TEST_F(MusicTest, ClosingFreesThePiecesAndTheMixer) {
    Music music("tune.wav");
    music.play(-1, 1);
    closeMusic();
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
    EXPECT_FALSE(musicEnabled);
    // Open again, the file is opened afresh.
    initMusic(true);
    Music again("tune.wav");
    EXPECT_NE(again.stream, nullptr);
    EXPECT_EQ(again.play(0, 1), 0);
}

}  // namespace
}  // namespace zelmora
