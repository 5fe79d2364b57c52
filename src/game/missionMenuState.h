// The mission map: over the still-flying title fly-by, a shimmering chart of the island chain
// with the title, date and place of one mission at a time, "Previous", "Start mission", "Next"
// and "(go back)". Starting a mission fades to black, drops the fly-by, clears the level and
// leads to the mission's briefing.
#pragma once

#include <memory>
#include <string>

#include "framework/gui.h"
#include "framework/sprite.h"
#include "framework/utils.h"
#include "game/menuStates.h"

namespace zelmora {

class Mission;
class TextOverlay;

// The mission shown, as an index into the mission list: kept between visits of the map.
inline size_t selectedMission = 0;

// The 730 by 410 chart and the 24 by 24 cross, from the texture cache.
[[nodiscard]] Sprite mapSprite();
[[nodiscard]] Sprite blobSprite();

// Where the cross's lower-left corner goes for a mission, in GUI units.
[[nodiscard]] GuiPoint crossPlace(const Mission& mission);
// The map's alpha: 0.7 shimmering by 0.1 with the wobble, times the fade-in's progress.
[[nodiscard]] float mapAlpha(float wobble, float progress);
// The next index for "Previous" (-1) or "Next" (+1) among `count` missions; the list does not
// wrap.
[[nodiscard]] size_t stepMission(size_t index, int direction, size_t count);

class MissionMenuState : public MenuScreen {
public:
    void setup() override;
    void update(float t) override;
    void onEscape() override;
    virtual void showMission(size_t index);
    virtual void createMenus();
    // "Previous" and "Next" (a method called next would hide the successor).
    virtual void previousMission(const std::string& label);
    virtual void nextMission(const std::string& label);
    virtual void startSelected(const std::string& label);
    virtual void choose(const std::string& name);
    // When the screen is black: the mission's briefing follows.
    virtual void launch();
    // "(go back)" and Escape: the map fades out and the title screen follows.
    virtual void leave(const std::string& label);

    // Owned by the overlay tree; the screen keeps handles to what it changes.
    std::shared_ptr<Overlay> map;
    HorizontalMenu* menu = nullptr;
    HorizontalMenu* backMenu = nullptr;
    float progress = 0;  // of the map's fade-in, 0 to 1
    // "going down" (fading in), "showing menus", "going up" (fading out), and empty once the
    // title screen is asked for.
    std::string phase = "going down";
    std::string chosenName;
    NoisyWalk wobble;
    std::shared_ptr<TextOverlay> dateText;
    std::shared_ptr<TextOverlay> titleText;
    std::shared_ptr<Overlay> blob;
    float textAlpha = 1;  // of a newly shown mission's title and cross
    Mission* shownMission = nullptr;
};

}  // namespace zelmora
