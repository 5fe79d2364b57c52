#include "presentation/view.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "flight/aircraft.h"
#include "framework/camera.h"
#include "framework/entity.h"
#include "framework/globals.h"
#include "framework/gui.h"
#include "framework/messenger.h"
#include "framework/renderToTexture.h"
#include "framework/screenFader.h"
#include "framework/settings.h"
#include "framework/shaders.h"
#include "framework/sound.h"
#include "pilots/player.h"
#include "pilots/radio.h"
#include "presentation/cameras.h"
#include "presentation/cockpit.h"
#include "presentation/panoramicRenderer.h"
#include "presentation/scene.h"
#include "presentation/viewGlobals.h"

namespace zelmora {

namespace {

constexpr Colour opaqueBlack{0, 0, 0, 1};
constexpr Colour hitFlashColour{1, 1, 1, 1};
constexpr float hitFlashSeconds = 0.08f;
// Below this black-out the red-out tint is shown instead of the sound closing in.
constexpr float blackoutThreshold = 0.01f;
// The master volume follows black-out this fast: the fade restarts every frame towards a moving
// target, closing the remaining difference at that rate per second.
constexpr float blackoutVolumeSeconds = 1.0f;
constexpr float blackoutVolumeFall = 1.3f;
constexpr float redoutFadeSeconds = 0.5f;
constexpr float redoutToneGain = 0.1f;
// How far inside a window rectangle's edge, in texels of the scene's picture, a texel is sure
// to be read only from inside it: half a texel for the pixel's nearest texel, one more for the
// blend of four, and a quarter for the program's rounding.
constexpr float texelMargin = 1.75f;

// The picture's texel coordinate a window coordinate takes its colour from along one axis of
// `size` window pixels, re-mapped at the grid's `cells` lines and laid linearly between them
// as the grid's triangles interpolate it. `remap` gives the re-mapping's texture coordinate
// for a point from -1 to 1 across the window.
template <class Remap>
float texelAlong(float at, int32_t size, int32_t cells, float texels, Remap remap) {
    const float w = static_cast<float>(size), n = static_cast<float>(cells);
    const float cell = std::clamp(std::floor(at * n / w), 0.0f, n - 1);
    // The grid's own points, made as the grid makes them.
    const float from = cell * w / n, to = (cell + 1) * w / n;
    const float a = remap(2 * from / w - 1), b = remap(2 * to / w - 1);
    return (a + (b - a) * (at - from) / (to - from)) * texels;
}

// The cross of a column and a band as wide as it or wider, in rectangles that do not overlap:
// each pixel masked once.
void addCross(std::vector<ScreenRect>& to, const ScreenRect& column, const ScreenRect& band) {
    if (band.empty()) {
        if (!column.empty()) to.push_back(column);
        return;
    }
    to.push_back(band);
    const ScreenRect below{column.left, column.bottom, column.right, std::min(column.top, band.bottom)};
    const ScreenRect above{column.left, std::max(column.bottom, band.top), column.right, column.top};
    for (const ScreenRect& r : {below, above})
        if (!r.empty()) to.push_back(r);
}

}  // namespace

bool flashesScreen(const Announcement& announcement, int32_t playerAircraftId, bool onBoardView) {
    return onBoardView && playerAircraftId != 0 && announcement.message == "damaged" &&
           announcement.sourceId == playerAircraftId;
}

View::View()
    : scene(std::make_unique<Scene>()),
      gui(std::make_unique<Gui>()),
      fader(std::make_unique<ScreenFader>()),
      redoutFader(std::make_unique<ScreenFader>()),
      messenger(newMessenger()) {}

View::~View() = default;

void View::initialise(const Screen& window, Game& game) {
    screen = window;
    scene->create(game);
    cockpit = std::make_unique<Cockpit>();
    messenger = newMessenger();
    initGui(screen);
    gui = std::make_unique<Gui>();
    loadViewFonts();
    menuVolume = 0.1f;
    loadViewShaders();
    fader->fadeTo(opaqueBlack, 0);
    redoutFader->fadeTo(opaqueBlack, 0);
    // The first menu enables them.
    clicksEnabled = false;
}

void loadViewShaders() {
    for (const char* name : {"island", "aircraft", "post", "sky", "picture"}) getShader(name);
    // Every user asks for "speckles" and "effect", and so gets the point-sprite variants when
    // they are switched on.
    if (usePointSprites) {
        loadShader("speckles_ps", "speckles");
        loadShader("effect_ps", "effect");
    } else {
        getShader("speckles");
        getShader("effect");
    }
}

void View::resetLevel() {
    showOverlays = !noMenu;
    // Unseen menus take no clicks either.
    gui->visible = showOverlays;
    removeAllSounds();
    scene->reset();
    messenger = newMessenger();
    redoutTone = playSound("sine", true);
    if (auto tone = redoutTone.lock()) {
        tone->setGain(0);
        tone->atListener = true;
    }
}

void View::update(float dt, Player* player, bool paused) {
    handleMessages(player);
    scene->update(dt, player);
    updateRadio(dt);
    if (scene->camera) updateSounds(*scene->camera, dt, paused);
}

void View::handleMessages(Player* player) {
    // With no player aircraft nothing is ours to flash for (id 0 is nobody's).
    flashForHits(player && player->aircraft() ? player->aircraftId : 0);
}

void View::flashForHits(int32_t playerAircraftId) {
    const bool onBoard = scene->cockpitView || scene->gunsightView;
    for (const Announcement& announcement : messenger->drain())
        if (flashesScreen(announcement, playerAircraftId, onBoard)) fader->flash(hitFlashColour, hitFlashSeconds);
}

void View::realTimeUpdate(float dt, Player* player) {
    scene->prepareBullets(dt);
    gui->update(dt);
    resetSquelch(dt);
    updateGForceEffects(dt, player);
    redoutFader->update(dt);
    fader->update(dt);
}

void View::updateGForceEffects(float, Player*) {
    visibility = 1 - tunnelVision;
    if (blackout > blackoutThreshold)
        setSoundVolume(std::max(1 - blackoutVolumeFall * blackout, 0.0f), blackoutVolumeSeconds);
    else
        redoutFader->fadeTo({0.5f * redout, 0, 0, redout}, redoutFadeSeconds);
    if (auto tone = redoutTone.lock()) tone->setGain(redoutToneGain * redout * redout);
}

void View::draw(Player* player) {
    // Under an opaque fade nothing drawn before it can be seen. The first frame of the run is
    // one: it is black, and it reaches the screen without waiting for everything the title
    // shows to be compiled for the driver.
    if (fader->opaque()) {
        fader->draw(screen);
        return;
    }
    scene->showHud = showOverlays;
    // Made at the first frame drawn: its target needs the window's context.
    if (!panoramicRenderer) panoramicRenderer = std::make_unique<PanoramicRenderer>(screen);
    const bool panelShown = cockpit && showOverlays && player && player->aircraft();
    const bool remapped = postProcessing && scene->camera;
    // The world is not drawn where the panel will hide it: the software renderer then skips
    // those pixels in every pass of the scene. Where the panel is translucent (its rim, and
    // all of it under tunnel vision: it is drawn as opaque as the view's visibility) the world
    // shows through and is drawn.
    scene->hiddenAreas.clear();
    panelCover.clear();
    if (maskUnderPanel && panelShown && visibility >= 1) {
        const PanoramicRenderer& pass = *panoramicRenderer;
        const PostUniforms uniforms =
            remapped ? postUniforms(pass.target->uMax, pass.target->vMax, pass.screen.aspect, screen.aspect,
                                    scene->camera->fov, tunnelVision)
                     : PostUniforms{};
        const auto [column, band] = panelOpaqueArea(screen, guiScreen);
        addCross(scene->hiddenAreas, pictureShownOnlyIn(pass, remapped, uniforms, column),
                 pictureShownOnlyIn(pass, remapped, uniforms, band));
        // Nor is the picture laid onto the window there.
        panelCover = {column, band};
    }
    const auto drawScene = [&](const Screen& image) { scene->draw(image, player); };
    // The scene's passes are measured inside; "post" is what the pass adds round them.
    scene->measured("post", [&] {
        if (remapped)
            panoramicRenderer->render(drawScene, *scene->camera, tunnelVision, panelCover);
        else
            panoramicRenderer->renderUnmapped(drawScene);
    });
    scene->hiddenAreas.clear();
    // The overlays and faders draw with the fixed pipeline.
    useNoShader();
    if (panelShown) scene->measured("cockpit", [&] { cockpit->draw(*player, screen); });
    if (showOverlays) scene->measured("gui", [&] { gui->render(screen); });
    redoutFader->draw(screen);
    fader->draw(screen);
}

ScreenRect pictureShownOnlyIn(const PanoramicRenderer& pass, bool remapped, const PostUniforms& u,
                              const ScreenRect& area) {
    const auto texelX = [&](float x) {
        if (!remapped) return x;
        return texelAlong(x, pass.window.width, pass.mesh.columns - 1, static_cast<float>(pass.target->textureWidth),
                          [&](float p) { return panoramicPicturePoint(u, p, 0).s; });
    };
    const auto texelY = [&](float y) {
        if (!remapped) return y;
        return texelAlong(y, pass.window.height, pass.mesh.rows - 1, static_cast<float>(pass.target->textureHeight),
                          [&](float p) { return panoramicPicturePoint(u, 0, p).t; });
    };
    // Both re-mappings only ever grow along their axis: a window pixel outside the area reads
    // texels outside the rectangle its edges map to.
    return {std::ceil(texelX(area.left) + texelMargin), std::ceil(texelY(area.bottom) + texelMargin),
            std::floor(texelX(area.right) - texelMargin), std::floor(texelY(area.top) - texelMargin)};
}

void View::release() {
    if (panoramicRenderer) panoramicRenderer->release();
    if (cockpit) cockpit->release();
    if (scene->environment) scene->environment->speckles.release();
}

}  // namespace zelmora
