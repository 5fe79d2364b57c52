#include "framework/screenFader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace zelmora {
namespace {

constexpr Colour black{0, 0, 0, 1};
constexpr Colour clearWhite{1, 1, 1, 0};

void expectColour(const Colour& got, const Colour& want, const std::string& when) {
    const float g[] = {got.r, got.g, got.b, got.a};
    const float w[] = {want.r, want.g, want.b, want.a};
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(g[i], w[i], 1e-6f) << when << ", component " << i;
}

TEST(ScreenFader, FadesLinearlyAndCallsItsActionOnceOnTheFirstUpdateAtTheEnd) {
    ScreenFader fader;
    int calls = 0;
    fader.fadeTo(black, 0.5f, [&] { ++calls; });
    struct Step {
        int updates;  // of 1/16 s, counted from the start
        Colour colour;
        int calls;
    };
    const Step steps[] = {
        {0, clearWhite, 0},
        {2, {0.75f, 0.75f, 0.75f, 0.25f}, 0},
        {4, {0.5f, 0.5f, 0.5f, 0.5f}, 0},
        {7, {0.125f, 0.125f, 0.125f, 0.875f}, 0},
        {8, black, 1},
        {20, black, 1},
    };
    int done = 0;
    for (const Step& step : steps) {
        for (; done < step.updates; ++done) fader.update(1.0f / 16);
        expectColour(fader.currentColour, step.colour, "after " + std::to_string(done) + " updates");
        EXPECT_EQ(calls, step.calls) << "after " << done << " updates";
    }
    EXPECT_TRUE(fader.done);
}

TEST(ScreenFader, ANonPositiveTimeActsAtOnceInsideFadeTo) {
    for (float seconds : {0.0f, -0.0f, -1.0f, NAN}) {
        ScreenFader fader;
        bool called = false;
        fader.fadeTo(black, seconds, [&] { called = true; });
        EXPECT_TRUE(called) << seconds;
        EXPECT_TRUE(fader.done) << seconds;
        expectColour(fader.currentColour, black, "fade of " + std::to_string(seconds) + " s");
        fader.update(1);
        expectColour(fader.currentColour, black, "and an update later");
    }
}

TEST(ScreenFader, ANewFadeStartsFromTheColourReachedAndDropsTheOldAction) {
    ScreenFader fader;
    int first = 0, second = 0;
    fader.fadeTo(black, 1, [&] { ++first; });
    fader.update(0.5f);
    fader.fadeTo(clearWhite, 1, [&] { ++second; });
    expectColour(fader.startColour, {0.5f, 0.5f, 0.5f, 0.5f}, "the new fade's start");
    fader.update(0.5f);
    expectColour(fader.currentColour, {0.75f, 0.75f, 0.75f, 0.25f}, "half way back");
    fader.update(2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(ScreenFader, AFadeStartedFromInsideTheCompletionActionRunsToItsOwnEnd) {
    ScreenFader fader;
    int blackCalls = 0, whiteCalls = 0, snapCalls = 0;
    fader.fadeTo(black, 0.25f, [&] {
        ++blackCalls;
        fader.fadeTo(clearWhite, 0.5f, [&] {
            ++whiteCalls;
            fader.fadeTo({1, 0, 0, 1}, 0, [&] { ++snapCalls; });
        });
    });
    fader.update(0.25f);
    EXPECT_EQ(blackCalls, 1);
    EXPECT_FALSE(fader.done) << "the second fade runs";
    expectColour(fader.currentColour, black, "the second fade's start");
    fader.update(0.25f);
    expectColour(fader.currentColour, {0.5f, 0.5f, 0.5f, 0.5f}, "half way through the second");
    fader.update(0.25f);
    EXPECT_EQ(whiteCalls, 1);
    EXPECT_EQ(snapCalls, 1);
    expectColour(fader.currentColour, {1, 0, 0, 1}, "after the immediate third");
    fader.update(1);
    EXPECT_EQ(blackCalls + whiteCalls + snapCalls, 3);
}

TEST(ScreenFader, TheActionMayDeleteOrReplaceItsOwnFader) {
    // Deleted from inside update, and from inside an immediate fadeTo.
    for (float seconds : {0.5f, 0.0f}) {
        auto holder = std::make_unique<ScreenFader>();
        bool ran = false;
        holder->fadeTo(black, seconds, [&] {
            holder.reset();
            ran = true;
        });
        if (holder) holder->update(1);
        EXPECT_TRUE(ran);
        EXPECT_EQ(holder, nullptr);
    }
    auto holder = std::make_unique<ScreenFader>();
    holder->fadeTo(black, 0.5f, [&] { holder = std::make_unique<ScreenFader>(); });
    holder->update(1);
    expectColour(holder->currentColour, clearWhite, "the replacement");
    EXPECT_TRUE(holder->done);
}

TEST(ScreenFader, AFlashShowsItsColourOverTheFadeForItsTime) {
    ScreenFader fader;
    EXPECT_FALSE(fader.visible()) << "alpha 0 draws nothing";
    fader.flash({1, 1, 1, 1}, 0.08f);
    EXPECT_TRUE(fader.visible());
    expectColour(fader.shownColour(), {1, 1, 1, 1}, "during the flash");
    fader.update(0.05f);
    EXPECT_TRUE(fader.visible());
    fader.update(0.05f);
    EXPECT_FALSE(fader.visible());
    fader.fadeTo({0, 0, 0, 0.0005f}, 0);
    EXPECT_FALSE(fader.visible()) << "below alpha 0.001";
    fader.fadeTo({0, 0, 1, 0.5f}, 0);
    fader.flash({1, 0, 0, 0.75f}, 0.1f);
    expectColour(fader.shownColour(), {1, 0, 0, 0.75f}, "the flash over a fade");
    fader.update(0.2f);
    expectColour(fader.shownColour(), {0, 0, 1, 0.5f}, "the fade once the flash is over");
}

// Whatever lies under an opaque layer may be left undrawn: on 8 bits a colour it could not move
// a pixel by half a step.
TEST(ScreenFader, IsOpaqueOnlyWhenNothingUnderItCanShow) {
    struct Case {
        float fadeAlpha;
        float flashAlpha;  // no flash when negative
        bool opaque;
    };
    const Case cases[] = {{1, -1, true},      {0.999f, -1, true}, {0.99f, -1, false}, {0.5f, -1, false},
                          {0, -1, false},     {0, 1, true},       {1, 0.75f, false},  {0.0005f, 1, true}};
    for (const Case& c : cases) {
        ScreenFader fader;
        fader.fadeTo({0, 0, 0, c.fadeAlpha}, 0);
        if (c.flashAlpha >= 0) fader.flash({1, 1, 1, c.flashAlpha}, 0.08f);
        EXPECT_EQ(fader.opaque(), c.opaque) << "fade alpha " << c.fadeAlpha << ", flash alpha " << c.flashAlpha;
    }
}

}  // namespace
}  // namespace zelmora
