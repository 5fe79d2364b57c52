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
    float world = 0, everything = 0;
};

// The median: a frame that another process's load or a page fault slowed moves it little,
// while a view that costs more every frame moves it all the way.
float median(std::vector<double>& times) {
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return float(times[times.size() / 2]);
}

// The world alone and with everything that flies through it, frame about frame, so that
// whatever load the machine's other users bring weighs on both alike.
FixedViewCost fixedViewMilliseconds(Zelmora& game) {
    Scene& scene = *game.view->scene;
    const std::shared_ptr<Camera> camera = scene.camera;
    auto fixed = std::make_shared<Camera>();
    fixed->position = fixedViewPosition;
    fixed->lookAlong(fixedViewTarget - fixedViewPosition);
    scene.camera = fixed;
    std::vector<double> times[2];
    for (int i = 0; i < 2 * fixedViewFrames; ++i) {
        scene.worldOnly = i % 2 == 0;
        const double start = processorMilliseconds();
        scene.draw(game.view->screen, game.player.get());
        glFinish();
        times[i % 2].push_back(processorMilliseconds() - start);
    }
    scene.worldOnly = false;
    scene.camera = camera;
    return {median(times[0]), median(times[1])};
}

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

}  // namespace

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
    if (drawFixedView && game.view) {
        const FixedViewCost cost = fixedViewMilliseconds(game);
        census.fixedViewMilliseconds = cost.world;
        census.fixedViewWithTrafficMilliseconds = cost.everything;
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
    char text[400];
    std::snprintf(text, sizeof text,
                  "Census: aircraft %zu, rockets %zu, bullets %zu, sound sources %zu, particles %zu, trail rows %zu, overlays %zu (result %zu), "
                  "textures %zu (font sheets %zu of %zu), display lists %zu, GL error %s, fixed view %.2f ms, with what flies %.2f ms, "
                  "heap %zu KiB in use of %zu KiB",
                  c.aircraft, c.rockets, c.bullets, c.soundSources, c.particles, c.trailRows, c.overlays, c.resultOverlays,
                  c.textures, c.fontSheets, c.fonts, c.displayLists,
                  c.glError ? hex(c.glError).c_str() : "none", static_cast<double>(c.fixedViewMilliseconds),
                  static_cast<double>(c.fixedViewWithTrafficMilliseconds), c.heapInUseKiB, c.heapHeldKiB);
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
