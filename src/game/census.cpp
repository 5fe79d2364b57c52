#include "game/census.h"

#include <GL/glew.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "flight/aircraft.h"
#include "flight/cannon.h"
#include "flight/rockets.h"
#include "flight/world.h"
#include "framework/camera.h"
#include "framework/entity.h"
#include "framework/font.h"
#include "framework/gui.h"
#include "framework/log.h"
#include "framework/overlay.h"
#include "framework/sound.h"
#include "framework/textOverlay.h"
#include "game/missionStates.h"
#include "game/zelmora.h"
#include "presentation/particles.h"
#include "presentation/scene.h"
#include "presentation/trail.h"
#include "presentation/view.h"

#ifdef __SANITIZE_ADDRESS__
// The address checker's allocator serves every allocation itself, so the C library's arenas
// stay empty; it answers for its own heap (its runtime defines these).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" size_t __sanitizer_get_heap_size();
#endif

namespace zelmora {

namespace {

size_t overlayCount(const Overlay& overlay) {
    size_t n = 1;
    for (const auto& child : overlay.children) n += overlayCount(*child);
    return n;
}

// The result text of the mission being flown, while it is in the view's tree.
size_t resultOverlays(const Zelmora& game) {
    const auto* mission = dynamic_cast<const MissionState*>(game.state.get());
    if (!mission || !mission->resultText || !mission->resultText->parent()) return 0;
    return overlayCount(*mission->resultText);
}

size_t liveParticles() {
    const ParticlePool& pool = particlePool();
    size_t n = 0;
    for (int32_t i = 0; i < pool.count; ++i) n += pool.size(i) > 0 && pool.fade(i) > 0;
    return n;
}

size_t trailRows() {
    size_t rows = 0;
    for (const auto& [id, entity] : Entity::entityRegistry())
        if (auto* owner = dynamic_cast<const TrailOwner*>(entity->renderer.get()); owner && owner->trail)
            rows += size_t(owner->trail->length);
    for (const auto& trail : detachedTrails()) rows += size_t(trail->length);
    return rows;
}

// GL hands out names above the highest one in use: a fresh name bounds those to look at.
template <typename Make, typename Is, typename Free>
size_t glNamesInUse(Make make, Is is, Free release) {
    const GLuint bound = make();
    size_t n = 0;
    for (GLuint name = 1; name < bound; ++name) n += is(name) == GL_TRUE;
    release(bound);
    return n;
}

uint32_t firstGlError() {
    const GLenum first = glGetError();
    while (glGetError() != GL_NO_ERROR) {
    }
    return first;
}

// Over the big island from the south-east, 2 km out and 1.5 km up, the island chain and the
// cloud sea ahead: the same picture whenever nothing flies through it.
constexpr vector fixedViewPosition{1500, 1500, 1500};
constexpr vector fixedViewTarget{0, 0, 0};
constexpr int fixedViewFrames = 21;

// The processor time of the whole process (the renderer's worker threads included): unlike
// the wall clock it does not count the time the machine's other users hold the processors.
double processorMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

struct FixedViewCost {
    float world = 0, everything = 0, firstDrawing = 0, ratio = 0;
};

// The median: a frame that another process's load or a page fault slowed moves it little,
// while a view that costs more every frame moves it all the way.
float median(std::vector<double>& times) {
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return float(times[times.size() / 2]);
}

// The world's fixed view as the level's first census drew it, kept as the GL's own record of
// that frame: replayed, it costs the driver what the same picture cost then, however the
// level's own drawing has changed since. Gone with the level.
class FirstDrawing : public LevelPart {
public:
    ~FirstDrawing() override { forget(); }
    void clearLevel() override { forget(); }
    void forget() {
        if (list != 0) glDeleteLists(list, 1);
        list = 0;
    }
    GLuint list = 0;
};

// The scene films through the fixed view's camera for the object's lifetime, the world alone
// unless told otherwise.
class FixedCamera {
public:
    explicit FixedCamera(Scene& scene_) : scene(scene_), camera(scene_.camera) {
        auto fixed = std::make_shared<Camera>();
        fixed->position = fixedViewPosition;
        fixed->lookAlong(fixedViewTarget - fixedViewPosition);
        scene.camera = fixed;
        scene.worldOnly = true;
    }
    ~FixedCamera() {
        scene.worldOnly = false;
        scene.camera = camera;
    }
    FixedCamera(const FixedCamera&) = delete;
    FixedCamera& operator=(const FixedCamera&) = delete;

private:
    Scene& scene;
    const std::shared_ptr<Camera> camera;
};

// Records the world's fixed view in `drawing` when it holds none yet. Only the world's own
// drawing goes into the record: a probe (a benchmark's) stays out of it.
void recordFirstDrawing(Zelmora& game, FirstDrawing& drawing) {
    if (drawing.list != 0) return;
    Scene& scene = *game.view->scene;
    // A frame drawn before the record makes whatever the view makes once (its meshes' lists,
    // their images), which a record must neither hold nor try to make inside it.
    scene.draw(game.view->screen, game.player.get());
    const auto probe = std::move(scene.passProbe);
    scene.passProbe = nullptr;
    drawing.list = glGenLists(1);
    glNewList(drawing.list, GL_COMPILE_AND_EXECUTE);
    scene.draw(game.view->screen, game.player.get());
    glEndList();
    scene.passProbe = probe;
}

// The world's fixed view, the whole scene through it and the level's first drawing of the world
// replayed, in turn frame after frame, so that whatever load the machine's other users bring
// weighs on all three alike.
FixedViewCost fixedViewMilliseconds(Zelmora& game) {
    Scene& scene = *game.view->scene;
    FixedCamera fixed(scene);
    FirstDrawing& first = game.world->part<FirstDrawing>();
    recordFirstDrawing(game, first);
    auto timed = [](auto&& draw) {
        const double start = processorMilliseconds();
        draw();
        glFinish();
        return processorMilliseconds() - start;
    };
    std::vector<double> world, everything, replayed, ratios;
    for (int i = 0; i < fixedViewFrames; ++i) {
        replayed.push_back(timed([&] { glCallList(first.list); }));
        scene.worldOnly = true;
        world.push_back(timed([&] { scene.draw(game.view->screen, game.player.get()); }));
        scene.worldOnly = false;
        everything.push_back(timed([&] { scene.draw(game.view->screen, game.player.get()); }));
        ratios.push_back(world.back() / std::max(replayed.back(), 1e-3));
    }
    return {median(world), median(everything), median(replayed), median(ratios)};
}

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

}  // namespace

bool drawFixedWorld(Zelmora& game, bool firstDrawing) {
    Scene& scene = *game.view->scene;
    FixedCamera fixed(scene);
    const FirstDrawing* first = game.world->find<FirstDrawing>();
    if (!firstDrawing) {
        scene.draw(game.view->screen, game.player.get());
    } else if (first && first->list != 0) {
        glCallList(first->list);
    } else {
        return false;
    }
    return true;
}

Census takeCensus(Zelmora& game, bool drawFixedView) {
    Census census;
    census.glError = firstGlError();
    census.aircraft = liveAircraft().size();
    census.rockets = rocketList().size();
    census.bullets = bullets().size();
    census.soundSources = liveSoundCount();
    census.particles = liveParticles();
    census.trailRows = trailRows();
    if (game.view && game.view->gui) census.overlays = overlayCount(*game.view->gui);
    census.resultOverlays = resultOverlays(game);
    census.textures = glNamesInUse(
        [] {
            GLuint name = 0;
            glGenTextures(1, &name);
            return name;
        },
        glIsTexture, [](GLuint name) { glDeleteTextures(1, &name); });
    const FontSheets sheets = fontSheets();
    census.fontSheets = sheets.uploaded;
    census.fonts = sheets.fonts;
    census.displayLists = glNamesInUse([] { return glGenLists(1); }, glIsList,
                                       [](GLuint name) { glDeleteLists(name, 1); });
    census.buffers = glNamesInUse(
        [] {
            GLuint name = 0;
            glGenBuffers(1, &name);
            return name;
        },
        glIsBuffer, [](GLuint name) { glDeleteBuffers(1, &name); });
    if (drawFixedView && game.view) {
        const FixedViewCost cost = fixedViewMilliseconds(game);
        census.fixedViewMilliseconds = cost.world;
        census.fixedViewWithTrafficMilliseconds = cost.everything;
        census.firstDrawingMilliseconds = cost.firstDrawing;
        census.fixedViewRatio = cost.ratio;
    }
#ifdef __SANITIZE_ADDRESS__
    census.heapInUseKiB = __sanitizer_get_current_allocated_bytes() / 1024;
    census.heapHeldKiB = __sanitizer_get_heap_size() / 1024;
#else
    // Every arena of the allocator, the renderer's threads' included; large blocks are mapped
    // on their own.
    const struct mallinfo2 heap = mallinfo2();
    census.heapInUseKiB = (heap.uordblks + heap.hblkhd) / 1024;
    census.heapHeldKiB = (heap.arena + heap.hblkhd) / 1024;
#endif
    return census;
}

std::string censusLine(const Census& c) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "Census: aircraft %zu, rockets %zu, bullets %zu, sound sources %zu, particles %zu, trail rows %zu, overlays %zu (result %zu), "
                  "textures %zu (font sheets %zu of %zu), display lists %zu, buffers %zu, GL error %s, fixed view %.2f ms, with what flies %.2f ms, "
                  "as first drawn %.2f ms, against it %.3f, heap %zu KiB in use of %zu KiB",
                  c.aircraft, c.rockets, c.bullets, c.soundSources, c.particles, c.trailRows, c.overlays, c.resultOverlays,
                  c.textures, c.fontSheets, c.fonts, c.displayLists, c.buffers,
                  c.glError ? hex(c.glError).c_str() : "none", static_cast<double>(c.fixedViewMilliseconds),
                  static_cast<double>(c.fixedViewWithTrafficMilliseconds),
                  static_cast<double>(c.firstDrawingMilliseconds), static_cast<double>(c.fixedViewRatio), c.heapInUseKiB, c.heapHeldKiB);
    return text;
}

const CommandTable& developerCommands() {
    static const CommandTable table = {
        {"census", "", [](const CommandContext& c) {
             printLine(censusLine(takeCensus(dynamic_cast<Zelmora&>(c.commandGame), true)));
         }},
    };
    return table;
}

}  // namespace zelmora
