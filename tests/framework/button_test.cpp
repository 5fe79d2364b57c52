#include "framework/button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_fixture.h"

namespace zelmora {
namespace {

// Frames of 1/32 s: the click delay of 0.1 s has run at the fourth update after the release.
constexpr float frame = 1.0f / 32;

class ButtonTest : public testing::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        root = std::make_unique<Gui>();
    }

    // A button at (x, y) that records what its action receives.
    std::shared_ptr<Button> addButton(float x, float y, const std::string& text,
                                      const std::string& argument = "") {
        auto button = Button::create(
            text, menuFont(), [this](const std::string& value) { fired.push_back(value); },
            argument);
        root->add(button, x, y);
        return button;
    }
    // One frame: the mouse as given, then the tree's real-time update.
    void step(float x, float y, bool left) {
        mouseAt(x, y, left);
        root->update(frame);
    }
    // Centre of an overlay in window pixels (one pixel per unit at 640 × 400).
    static float midX(const Overlay& o) { return o.x + o.width / 2; }
    static float midY(const Overlay& o) { return o.y + o.height / 2; }

    std::unique_ptr<Gui> root;
    std::vector<std::string> fired;
};

struct MouseFrame {
    bool over;  // over the button, else well away from it
    bool left;
};
constexpr MouseFrame downOver{true, true}, upOver{true, false}, downAway{false, true},
    upAway{false, false};

struct ClickCase {
    const char* name;
    std::vector<MouseFrame> frames;
    int firesAtFrame;  // -1: never
};

const ClickCase clickCases[] = {
    {"pressed and released over it",
     {downOver, upOver, upOver, upOver, upOver, upOver}, 4},
    {"released and moved away at once",
     {downOver, upOver, upAway, upAway, upAway}, 4},
    {"pressed elsewhere and released over it",
     {downAway, downOver, upOver, upOver, upOver, upOver, upOver}, 5},
    {"moved off while pressed",
     {downOver, downAway, upAway, upAway, upAway, upAway}, -1},
    {"held without release",
     {downOver, downOver, downOver, downOver, downOver, downOver}, -1},
    {"released without a press",
     {upOver, upOver, upOver, upOver, upOver}, -1},
};

TEST_F(ButtonTest, AReleaseOverTheButtonFiresOnceAfterTheDelay) {
    for (const ClickCase& c : clickCases) {
        SCOPED_TRACE(c.name);
        root->dispose();
        fired.clear();
        auto button = addButton(100, 100, "Start", "mission");
        int firedAt = -1;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const MouseFrame& f = c.frames[i];
            step(f.over ? midX(*button) : 5, f.over ? midY(*button) : 5, f.left);
            if (!fired.empty() && firedAt < 0) firedAt = static_cast<int>(i);
        }
        EXPECT_EQ(firedAt, c.firesAtFrame);
        EXPECT_EQ(fired.size(), c.firesAtFrame < 0 ? 0u : 1u);
        if (!fired.empty()) {
            EXPECT_EQ(fired[0], "mission");
        }
        EXPECT_TRUE(clicksEnabled) << "clicks are enabled again once it is over";
    }
}

TEST_F(ButtonTest, AnEmptyArgumentPassesTheText) {
    auto button = addButton(100, 100, "Quit");
    step(midX(*button), midY(*button), true);
    for (int i = 0; i < 5; ++i) step(midX(*button), midY(*button), false);
    EXPECT_EQ(fired, std::vector<std::string>{"Quit"});
}

TEST_F(ButtonTest, WhileAClickIsPendingNoButtonTakesAPressOrShowsHover) {
    auto first = addButton(100, 100, "One");
    auto second = addButton(100, 200, "Two");
    step(midX(*first), midY(*first), true);
    step(midX(*first), midY(*first), false);
    EXPECT_TRUE(first->clickPending);
    EXPECT_FALSE(clicksEnabled);
    step(midX(*second), midY(*second), true);
    EXPECT_FALSE(second->pressed);
    EXPECT_EQ(second->colour.r, second->normalColour.r) << "no hover colour while a click waits";
    EXPECT_EQ(first->colour.r, first->hoverColour.r);
    step(midX(*second), midY(*second), false);
    step(midX(*second), midY(*second), false);
    EXPECT_EQ(fired, std::vector<std::string>{"One"});
    EXPECT_TRUE(clicksEnabled);
    for (int i = 0; i < 5; ++i) step(midX(*second), midY(*second), false);
    EXPECT_EQ(fired, std::vector<std::string>{"One"}) << "the second was never pressed";
}

TEST_F(ButtonTest, ColoursFollowTheState) {
    auto button = addButton(100, 100, "Go");
    step(5, 5, false);
    EXPECT_FLOAT_EQ(button->colour.r, 0.1f);  // normal
    step(midX(*button), midY(*button), false);
    EXPECT_FLOAT_EQ(button->colour.r, 1.0f);  // hovered
    step(midX(*button), midY(*button), true);
    EXPECT_FLOAT_EQ(button->colour.r, 0.9f);  // pressed
    step(5, 5, false);
    EXPECT_FLOAT_EQ(button->colour.r, 0.1f);  // moved off: back to normal, no click
}

TEST_F(ButtonTest, OfTwoOverlappingButtonsOnlyOneTakesTheClick) {
    auto under = addButton(100, 100, "Under");
    auto over = addButton(100, 100, "Under");
    step(midX(*under), midY(*under), true);
    EXPECT_TRUE(under->pressed && over->pressed);
    for (int i = 0; i < 6; ++i) step(midX(*under), midY(*under), false);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(ButtonTest, AHiddenButtonTakesNoClick) {
    auto panel = std::make_shared<Overlay>();
    root->add(panel, 0, 0);
    auto own = Button::create(
        "Own", menuFont(), [this](const std::string& v) { fired.push_back(v); }, "");
    panel->add(own, 100, 100);
    // First the button itself is invisible, then only its parent.
    for (bool parentHidden : {false, true}) {
        own->visible = parentHidden;
        panel->visible = !parentHidden;
        step(midX(*own), midY(*own), true);
        for (int i = 0; i < 6; ++i) step(midX(*own), midY(*own), false);
        EXPECT_TRUE(own->hovered) << "its hover flag still follows the mouse";
        EXPECT_FALSE(own->pressed);
    }
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(clicksEnabled);
}

TEST_F(ButtonTest, NoClickIsTakenWhileClicksAreDisabled) {
    auto button = addButton(100, 100, "Go");
    clicksEnabled = false;
    step(midX(*button), midY(*button), true);
    for (int i = 0; i < 6; ++i) step(midX(*button), midY(*button), false);
    EXPECT_TRUE(fired.empty());
    // A press made while clicks were on is not taken once a choice has switched them off.
    clicksEnabled = true;
    step(midX(*button), midY(*button), true);
    clicksEnabled = false;
    for (int i = 0; i < 6; ++i) step(midX(*button), midY(*button), false);
    EXPECT_TRUE(fired.empty());
}

// How a pending click can lose its button: each must drop the click and enable clicks again.
struct LossCase {
    const char* name;
    void (*lose)(Gui& root, std::shared_ptr<Button>& button);
};
const LossCase lossCases[] = {
    {"removed", [](Gui& root, std::shared_ptr<Button>& b) { root.remove(*b); }},
    {"root disposed", [](Gui& root, std::shared_ptr<Button>&) { root.dispose(); }},
    {"parent disposed", [](Gui& root, std::shared_ptr<Button>& b) {
         auto holder = std::make_shared<Overlay>();
         root.add(holder, 0, 0);
         holder->add(b, b->x, b->y);
         holder->dispose();
     }},
    {"destroyed", [](Gui& root, std::shared_ptr<Button>& b) {
         root.children.clear();
         b.reset();
     }},
};

TEST_F(ButtonTest, AButtonLostWhileItsClickIsPendingNeverFires) {
    for (const LossCase& c : lossCases) {
        SCOPED_TRACE(c.name);
        root->dispose();
        fired.clear();
        auto button = addButton(100, 100, "Leave");
        const float bx = midX(*button), by = midY(*button);
        step(bx, by, true);
        step(bx, by, false);
        ASSERT_FALSE(clicksEnabled);
        c.lose(*root, button);
        EXPECT_TRUE(clicksEnabled);
        for (int i = 0; i < 6; ++i) step(bx, by, false);
        if (button) {
            button->update(frame);  // even updated on its own, it has nothing left to fire
            EXPECT_FALSE(button->clickPending);
        }
        EXPECT_TRUE(fired.empty());
    }
}

TEST_F(ButtonTest, AnActionMayReplaceTheWholeTree) {
    // The action throws its own screen away and builds the next one, as a menu choice does.
    std::shared_ptr<Button> next;
    std::weak_ptr<Button> self;
    {
        auto button = Button::create("Next", menuFont(), [&](const std::string& value) {
            fired.push_back(value);
            root->dispose();
            next = addButton(300, 300, "New");
        }, "");
        self = button;
        root->add(button, 100, 100);
        root->add(Button::create("Later", menuFont(), nullptr, ""), 100, 200);
    }
    const float bx = self.lock()->x + 2, by = self.lock()->y + 2;
    step(bx, by, true);
    for (int i = 0; i < 5; ++i) step(bx, by, false);
    EXPECT_EQ(fired, std::vector<std::string>{"Next"});
    EXPECT_TRUE(self.expired()) << "the old button is gone once the frame is over";
    ASSERT_EQ(root->children.size(), 1u);
    EXPECT_EQ(root->children[0], next);
    EXPECT_TRUE(clicksEnabled);
}

TEST_F(ButtonTest, ASiblingRemovedByAnActionIsNotUpdatedAfterwards) {
    std::shared_ptr<Button> later;
    auto button = Button::create(
        "Hide", menuFont(), [&](const std::string&) { root->remove(*later); }, "");
    root->add(button, 100, 100);
    later = addButton(100, 100, "Later");  // under the same mouse point
    later->width = button->width;
    later->height = button->height;
    step(midX(*button), midY(*button), true);
    for (int i = 0; i < 5; ++i) step(midX(*button), midY(*button), false);
    // Taken out, and back at (0, 0), where the mouse is not.
    EXPECT_FALSE(later->parent());
    // Its last update was before it was taken out: at (0, 0) it would no longer be hovered.
    EXPECT_TRUE(later->hovered);
}

TEST_F(ButtonTest, SetTextFitsTheButton) {
    auto button = addButton(0, 0, "A");
    const float narrow = button->width;
    button->setText("A much longer label");
    EXPECT_GT(button->width, narrow);
    EXPECT_FLOAT_EQ(button->width, fromPixels(menuFont().textWidth("A much longer label")));
}

TEST_F(ButtonTest, AMenuStacksItsItemsBelowItsFirstUnit) {
    setWindow(1280, 800);  // two pixels per unit: sizes are in GUI units
    Menu menu;
    menu.font = &menuFont();
    menu.addItem("Free flight", nullptr, "");
    menu.addItem("Missions and more", nullptr, "");
    ASSERT_EQ(menu.buttons.size(), 2u);
    const Button& a = *menu.buttons[0];
    const Button& b = *menu.buttons[1];
    EXPECT_FLOAT_EQ(a.height, fromPixels(menuFont().lineHeight));
    EXPECT_FLOAT_EQ(a.y, 1);
    EXPECT_FLOAT_EQ(b.y, 1 + a.height);
    EXPECT_FLOAT_EQ(a.x, 0);
    EXPECT_FLOAT_EQ(menu.width, std::max(a.width, b.width));
    EXPECT_FLOAT_EQ(menu.height, 1 + a.height + b.height);
    EXPECT_FLOAT_EQ(a.normalColour.r, 1);
    EXPECT_FLOAT_EQ(a.pressedColour.r, 0.8f);
    EXPECT_EQ(menu.children.size(), 2u);
}

TEST_F(ButtonTest, AMenuGrowsTheHoveredItemAndCarriesItsItems) {
    auto menu = std::make_shared<Menu>();
    menu->font = &menuFont();
    menu->addItem("One", nullptr, "");
    menu->addItem("Two", nullptr, "");
    root->add(menu, 200, 100);
    const Button& two = *menu->buttons[1];
    EXPECT_FLOAT_EQ(two.x, 200);
    EXPECT_FLOAT_EQ(two.y, 101 + menu->buttons[0]->height);
    step(midX(two), midY(two), false);
    EXPECT_FLOAT_EQ(menu->buttons[0]->scale, 1.0f);
    EXPECT_FLOAT_EQ(two.scale, Menu::hoverScale);
    step(5, 5, false);
    EXPECT_FLOAT_EQ(two.scale, 1.0f);
}

TEST_F(ButtonTest, AMenuItemsActionGetsItsArgument) {
    auto menu = std::make_shared<Menu>();
    menu->font = &menuFont();
    const ButtonAction record = [this](const std::string& v) { fired.push_back(v); };
    menu->addItem("Fly", record, "flight");
    menu->addItem("Quit", record);
    root->add(menu, 0, 0);
    for (const auto& item : menu->buttons) {
        step(midX(*item), midY(*item), true);
        for (int i = 0; i < 5; ++i) step(midX(*item), midY(*item), false);
    }
    EXPECT_EQ(fired, (std::vector<std::string>{"flight", "Quit"}));
}

TEST_F(ButtonTest, AHorizontalMenuPutsSeparatorsAtTheRunningWidths) {
    HorizontalMenu menu(menuFont(), HorizontalMenu::standardSeparator,
                        HorizontalMenu::standardSeparatorOffset);
    EXPECT_FLOAT_EQ(menu.width, 0);
    EXPECT_FLOAT_EQ(menu.height, 0);
    for (const char* item : {"Main menu", "Fly again", "Map"}) menu.addItem(item, nullptr);
    ASSERT_EQ(menu.buttons.size(), 3u);
    ASSERT_EQ(menu.children.size(), 5u);  // item, separator, item, separator, item
    float running = 0;
    float tallest = 0;
    for (size_t i = 0; i < menu.children.size(); ++i) {
        const auto& child = *menu.children[i];
        EXPECT_FLOAT_EQ(child.x, running) << i;
        if (i % 2 == 1) {
            const auto& gap = dynamic_cast<const TextOverlay&>(child);
            EXPECT_EQ(gap.text, "  .  ");
            EXPECT_FLOAT_EQ(gap.y, -5);
            EXPECT_FLOAT_EQ(gap.colour.g, 1);
        } else {
            EXPECT_EQ(&child, menu.buttons[i / 2].get());
            EXPECT_FLOAT_EQ(child.y, 0);
            tallest = std::max(tallest, child.height);
        }
        running += child.width;
    }
    EXPECT_FLOAT_EQ(menu.width, running);
    EXPECT_FLOAT_EQ(menu.height, tallest);
}

TEST_F(ButtonTest, DisposingAMenuForgetsItsItems) {
    Menu menu;
    menu.font = &menuFont();
    menu.addItem("One", nullptr);
    menu.dispose();
    EXPECT_TRUE(menu.buttons.empty());
    EXPECT_TRUE(menu.children.empty());
}

}  // namespace
}  // namespace zelmora
