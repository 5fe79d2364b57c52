// The 3-D world as the player sees it: once a frame it chooses the camera, advances everything
// that moves in the picture and draws the frame in one fixed order of passes: opaque passes
// with depth writes first, then every translucent and glowing element without, then the
// head-up display.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "framework/screen.h"
#include "presentation/environment.h"
#include "presentation/hud.h"

namespace zelmora {

class Aircraft;
class Camera;
class Entity;
class InternalTargetCamera;
class OrbitingTargetCamera;
class Game;
class Player;

// Which camera a frame uses when the scene chooses: the gunsight view wins over the cockpit
// view (alt over space), and both over the external orbit.
enum class SceneView { orbit, cockpit, gunsight };
[[nodiscard]] SceneView chooseSceneView(bool gunsightView, bool cockpitView);

class Scene {
public:
    // Once, by the view: keeps the game and resets.
    void create(Game& game);
    // At creation and at every level clear: empty effect queues, new cameras, flags cleared.
    void reset();
    // The frame's simulated time (0 while paused).
    void update(float dt, Player* player);
    // Every frame, also while paused: the tracers follow the camera.
    void prepareBullets(float dt);
    void draw(const Screen& screen, Player* player);
    // Puts both scene cameras on the aircraft and gives the camera choice back to the scene.
    void setViewedAircraft(Aircraft& aircraft);

    Game* game = nullptr;
    // Shared: a state that directs the camera may drop its own camera while the scene still
    // draws through it for the rest of the frame.
    std::shared_ptr<Camera> camera;
    std::shared_ptr<OrbitingTargetCamera> orbitCamera;
    std::shared_ptr<InternalTargetCamera> cockpitCamera;
    // Sky, cloud sea, fog, light and speckles; a test may drop it to see the other passes alone.
    std::unique_ptr<Environment> environment;
    // The clock face, radar, gates, target ring and gunsight, drawn last.
    std::unique_ptr<Hud> hud;
    bool showForces = false;
    bool cockpitView = false;
    bool lockTarget = false;
    bool gunsightView = false;
    bool externalCamera = true;
    bool showHud = true;
    // Only what stays where it is: islands, waypoints, cloud sea, sky and speckles, without the
    // aircraft, rockets and effects that move through them (the census's fixed view compares
    // the same picture at a flight's start and end this way).
    bool worldOnly = false;
    // Rectangles of the picture, in its pixels, that something opaque drawn over the finished
    // frame will hide (the instrument panel): masked in the depth buffer at the near plane
    // before the world, so that no pass of it shades them. Set by the view for each frame.
    std::vector<ScreenRect> hiddenAreas;
    // Told of each pass of the frame as it starts (true) and ends (false), so that a benchmark
    // can time the passes one by one; unset in the game.
    std::function<void(const char* pass, bool starting)> passProbe;
    // `draw` as one pass named `name`: the view's own passes go through it too.
    template <class Draw>
    void measured(const char* name, Draw&& draw) {
        if (passProbe) passProbe(name, true);
        draw();
        if (passProbe) passProbe(name, false);
    }

private:
    void chooseCamera(float dt, Player* player);
    void updateRenderers(float dt);
    void maskHiddenAreas(const Screen& screen) const;
    void drawOpaquePasses(const Screen& screen);
    void drawWaypoints();
    void drawTranslucentPasses(const Screen& screen, Player* player);
};

// The outside view's start: behind the aircraft and a little above it, looking the way it points.
void lookBehind(Camera& camera, const Entity& aircraft);

// The scene's clipping distances, metres.
inline constexpr float sceneNear = 0.2f;
inline constexpr float sceneFar = 70000.0f;

}  // namespace zelmora
