// The presentation side of the game object: one view for the whole run. It owns the 3-D scene,
// the root of the overlay tree, the main fader with its flash and the red-out tint, and the
// red-out tone. Each frame the game calls realTimeUpdate (also while paused), update with the
// simulated time, then draw; at every level clear, resetLevel.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/screen.h"

namespace zelmora {

class Cockpit;
class Game;
class Gui;
class Messenger;
class PanoramicRenderer;
class Player;
struct PostUniforms;
class Scene;
class ScreenFader;
class SoundSource;
struct Announcement;

class View {
public:
    // Everything that needs no GL context; initialise does the rest.
    View();
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Once, with the window current: scene, GUI space, fonts, shader programs, black faders.
    void initialise(const Screen& window, Game& game);
    // At every level clear: overlays shown (unless `noMenu`), no sounds, a fresh scene and
    // messenger, a silent red-out tone.
    void resetLevel();
    // The frame's simulated time (0 while paused).
    void update(float dt, Player* player, bool paused);
    void handleMessages(Player* player);
    // The inbox against the player's aircraft (0 for none), then emptied.
    void flashForHits(int32_t playerAircraftId);
    // Real frame time, also while paused.
    void realTimeUpdate(float dt, Player* player);
    // Reads only the g-force values; the arguments are unused.
    void updateGForceEffects(float dt, Player* player);
    void draw(Player* player);
    // The GL objects of the post-processing pass, the cockpit and the speckles go (shut-down
    // only, with the context still current).
    void release();

    Screen screen;
    std::unique_ptr<Scene> scene;
    // The post-processing pass for the window, made by the first frame drawn through it.
    std::unique_ptr<PanoramicRenderer> panoramicRenderer;
    std::unique_ptr<Gui> gui;
    // Made with the window; drawn over the finished scene while the player has an aircraft.
    std::unique_ptr<Cockpit> cockpit;
    // States fade through the main fader; the red one lies under it.
    std::unique_ptr<ScreenFader> fader;
    std::unique_ptr<ScreenFader> redoutFader;
    // Owned by the sound system, which may end it at any update: checked before every use.
    std::weak_ptr<SoundSource> redoutTone;
    std::shared_ptr<Messenger> messenger;
    bool postProcessing = true;
    bool showOverlays = true;
    // The world is left undrawn where the instrument panel will hide it, and the picture is not
    // laid onto the window there; off, both are drawn in full (to compare the two pictures).
    bool maskUnderPanel = true;

private:
    // The window rectangles the panel covers opaquely this frame (none when it is not shown or
    // lets the world through).
    std::vector<ScreenRect> panelCover;
};

// The programs every 3-D pass uses, loaded once at start-up; with `usePointSprites` the
// point-sprite programs are cached under the names "speckles" and "effect".
void loadViewShaders();

// The rectangle of the scene's picture, in its texels, every texel of which the window shows
// only inside `area` (window pixels): after the post-processing pass's re-mapping through
// `uniforms` (when `remapped`) or its plain copy, whether each window pixel reads its nearest
// texel or a blend of four. Empty when no texel is sure to.
[[nodiscard]] ScreenRect pictureShownOnlyIn(const PanoramicRenderer& pass, bool remapped,
                                            const PostUniforms& uniforms, const ScreenRect& area);

// The hit on the player's own aircraft that flashes the screen white: seen from on board only.
[[nodiscard]] bool flashesScreen(const Announcement& announcement, int32_t playerAircraftId,
                                 bool onBoardView);

}  // namespace zelmora
