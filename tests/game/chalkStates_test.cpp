#include "game/chalkStates.h"

#include <gtest/gtest.h>

#include <set>

#include "framework/screenFader.h"
#include "framework/textOverlay.h"
#include "game/briefingStates.h"
#include "game/menuStates.h"
#include "game_screens.h"
#include "presentation/viewGlobals.h"

namespace zelmora {
namespace {

// A board that notes the wait of every element it writes, where the chalk would sound.
class NotingBoard : public BriefingState {
public:
    NotingBoard() : BriefingState(15, 25, 380, 350) {}
    void chalk(float duration) override { strokes.push_back(duration); }
    std::vector<float> strokes;
};

class ChalkBoardTest : public testing::ScreenTest {
protected:
    // The board becomes the current screen with these elements queued.
    NotingBoard& start(std::vector<std::unique_ptr<BriefingElement>> elements) {
        auto owned = std::make_unique<NotingBoard>();
        owned->elements = std::move(elements);
        NotingBoard& board = *owned;
        game.state = std::move(owned);
        testing::CaptureStdout quiet;
        game.state->init(game);
        return board;
    }
    static std::vector<std::unique_ptr<BriefingElement>> texts(const std::vector<std::pair<const char*, float>>& list) {
        std::vector<std::unique_ptr<BriefingElement>> elements;
        for (const auto& [text, seconds] : list) elements.push_back(std::make_unique<MainTextElement>(text, seconds));
        return elements;
    }
};

TEST(ChalkSound, ChosenByTheWaitThatFollows) {
    struct Case {
        float duration;
        std::set<std::string> names;
    };
    const std::set<std::string> longs{"long_chalk1", "long_chalk2", "long_chalk3", "long_chalk4"};
    const std::set<std::string> shorts{"short_chalk1", "short_chalk2"};
    const Case cases[] = {{0.0f, {""}},   {0.05f, {""}},  {0.099f, {""}}, {0.1f, shorts},
                          {0.3f, shorts}, {0.6f, shorts}, {0.61f, longs}, {1.0f, longs}};
    RandomGenerator random;
    for (const Case& c : cases) {
        std::set<std::string> heard;
        for (int i = 0; i < 200; ++i) heard.insert(chalkSoundFor(c.duration, random));
        // Every stroke of its kind comes up, and nothing else.
        EXPECT_EQ(heard, c.names) << c.duration;
    }
}

TEST_F(ChalkBoardTest, AnEmptyBoardShowsItsPictureTextBoxAndButtons) {
    NotingBoard& board = start({});
    Gui& root = *game.view->gui;
    ASSERT_EQ(root.children.size(), 4u);
    EXPECT_EQ(root.children[0], board.background);
    EXPECT_EQ(root.children[1], board.mainText);
    EXPECT_EQ(board.mainText->text, "");
    EXPECT_EQ(board.mainText->format, "wrap");
    EXPECT_FLOAT_EQ(board.mainText->x, guiLeft + 15);
    EXPECT_FLOAT_EQ(board.mainText->y, 25);
    EXPECT_FLOAT_EQ(board.mainText->width, 380);
    EXPECT_EQ(board.backButton->text, "Back");
    EXPECT_FLOAT_EQ(board.backButton->x, guiFullLeft + 20);
    EXPECT_FLOAT_EQ(board.backButton->y, guiBottom - 41);
    EXPECT_EQ(board.startButton->text, "Start mission");
    EXPECT_FLOAT_EQ(board.startButton->x, guiFullRight - 160);
    for (int i = 0; i < 100; ++i) nextFrame();
    EXPECT_TRUE(board.strokes.empty());
}

// Frames of 1/64 s: each element is written once its predecessor's wait is over, the first half
// a second after the first update.
TEST_F(ChalkBoardTest, ElementsAreWrittenInOrderAfterTheirWaits) {
    NotingBoard& board = start(texts({{"a", 1.0f}, {"b", 0.25f}, {"c", 0.05f}, {"d", 0.5f}}));
    struct Seen {
        int frame;
        const char* text;
    };
    const Seen expected[] = {{32, "a"}, {96, "ab"}, {112, "abc"}, {116, "abcd"}};
    std::vector<std::pair<int, std::string>> seen;
    std::string last;
    for (int frame = 1; frame <= 200; ++frame) {
        nextFrame();
        if (board.mainText->text != last) seen.push_back({frame, last = board.mainText->text});
    }
    ASSERT_EQ(seen.size(), std::size(expected));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, expected[i].frame) << expected[i].text;
        EXPECT_EQ(seen[i].second, expected[i].text);
    }
    EXPECT_EQ(board.strokes, (std::vector<float>{1.0f, 0.25f, 0.05f, 0.5f}));
}

// The frames (1/64 s) whose update logs that the board is written, and the main text then.
struct WrittenLines {
    std::vector<int> frames;
    std::string text;
};

TEST_F(ChalkBoardTest, TheLogSaysOnceThatTheBoardIsWrittenInTheUpdateAfterItsLastElement) {
    auto watch = [&](NotingBoard& board) {
        WrittenLines lines;
        for (int frame = 1; frame <= 100; ++frame) {
            testing::CaptureStdout out;
            game.updateState(1.0f / 64);
            if (out.take().find(std::string(boardWritten) + "\r\n") == std::string::npos) continue;
            lines.frames.push_back(frame);
            lines.text = board.mainText->text;
        }
        return lines;
    };
    // "a" at frame 32, "b" a quarter of a second later; the line in the next frame, whatever
    // the last element's own wait.
    const WrittenLines two = watch(start(texts({{"a", 0.25f}, {"b", 1.0f}})));
    EXPECT_EQ(two.frames, std::vector<int>{49});
    EXPECT_EQ(two.text, "ab");
    // Nothing to write: written at once.
    EXPECT_EQ(watch(start({})).frames, std::vector<int>{1});
}

TEST_F(ChalkBoardTest, OneElementAFrameHoweverLongTheFrame) {
    NotingBoard& board = start(texts({{"a", 0.1f}, {"b", 0.1f}, {"c", 0.1f}}));
    for (const char* text : {"a", "ab", "abc"}) {
        nextFrame(2.0f);
        EXPECT_EQ(board.mainText->text, text);
    }
}

TEST_F(ChalkBoardTest, NothingIsWrittenWhilePaused) {
    NotingBoard& board = start(texts({{"a", 1.0f}}));
    // The game passes no time to the screens while paused.
    for (int i = 0; i < 200; ++i) nextFrame(0.0f);
    EXPECT_EQ(board.mainText->text, "");
    EXPECT_FLOAT_EQ(board.timer, 0.5f);
    nextFrame(0.5f);
    EXPECT_EQ(board.mainText->text, "a");
}

TEST_F(ChalkBoardTest, LabelsAndPicturesHaveTheirTopLeftCornerAtTheirPlace) {
    std::vector<std::unique_ptr<BriefingElement>> elements;
    elements.push_back(std::make_unique<SpriteElement>("chalk_vampire.png", 415, 205, 0.1f));
    elements.push_back(std::make_unique<SpriteElement>("chalk_airship.png", 415, 205, 0.1f));
    elements.push_back(std::make_unique<TextElement>("Boadicea", 402, 310, 0.1f));
    std::vector<std::shared_ptr<Overlay>> overlays;
    for (const auto& element : elements) overlays.push_back(element->overlay);
    NotingBoard& board = start(std::move(elements));
    nextFrame(0.5f);
    nextFrame(0.1f);
    nextFrame(0.1f);
    EXPECT_EQ(board.nextElement, 3u);
    // Pictures hang upwards from their place.
    EXPECT_NE(overlays[0]->height, overlays[1]->height);
    for (int i : {0, 1}) {
        EXPECT_FLOAT_EQ(overlays[i]->x, guiLeft + 415) << i;
        EXPECT_FLOAT_EQ(overlays[i]->y - overlays[i]->height, 205) << i;
        EXPECT_TRUE(overlays[i]->background.has_value());
    }
    EXPECT_FLOAT_EQ(overlays[2]->x, guiLeft + 402);
    EXPECT_FLOAT_EQ(overlays[2]->y, 310);
    EXPECT_EQ(dynamic_cast<TextOverlay&>(*overlays[2]).font, smallChalkFont);
    // Written, each belongs to the overlay tree alone: it goes with the screen's overlays.
    for (const auto& element : board.elements) EXPECT_EQ(element->overlay, nullptr);
    for (const auto& overlay : overlays) {
        EXPECT_EQ(overlay->parent(), game.view->gui.get());
        EXPECT_EQ(overlay.use_count(), 2);  // the tree's and this test's
        EXPECT_EQ(overlay->colour, whiteChalk);
    }
}

TEST_F(ChalkBoardTest, ColoursAreSetRightAfterConstruction) {
    TextElement label("targets", 395, 56, 0.3f);
    EXPECT_EQ(label.inYellow().overlay->colour, yellowChalk);
    SpriteElement arrow("chalk_right_arrow.png", 373, 38, 0.3f);
    EXPECT_EQ(&arrow.inRed(), &arrow);
    EXPECT_EQ(arrow.overlay->colour, redChalk);
    // A pause has nothing to colour.
    PauseElement pause(1.0f);
    EXPECT_EQ(pause.inRed().overlay, nullptr);
}

TEST_F(ChalkBoardTest, AMissingPictureIsReportedAndLeftBlank) {
    std::vector<std::unique_ptr<BriefingElement>> elements;
    {
        testing::CaptureStdout out;
        elements.push_back(std::make_unique<SpriteElement>("chalk_no_such_picture.png", 100, 50, 0.3f));
        EXPECT_NE(out.take().find("Could not read graphics/chalk_no_such_picture.png"), std::string::npos);
    }
    elements.push_back(std::make_unique<MainTextElement>("after", 0.3f));
    std::shared_ptr<Overlay> blank = elements[0]->overlay;
    NotingBoard& board = start(std::move(elements));
    nextFrame(0.5f);
    nextFrame(0.3f);
    ASSERT_NE(blank, nullptr);
    EXPECT_FALSE(blank->background.has_value());
    EXPECT_FLOAT_EQ(blank->height, 0);
    EXPECT_EQ(board.mainText->text, "after");
}

TEST_F(ChalkBoardTest, EscapeAndBackGoStraightToTheTitleScreen) {
    for (bool byEscape : {true, false}) {
        start(texts({{"a", 1.0f}}));
        const Colour fade = game.view->fader->targetColour;
        if (byEscape) game.state->onEscape(); else click("Back");
        EXPECT_EQ(game.view->fader->targetColour, fade);
        nextFrame();
        EXPECT_NE(current<MainMenuState>(), nullptr) << byEscape;
    }
}

}  // namespace
}  // namespace zelmora
