// What a level holds that must not grow through a long flight, counted for the developers'
// console command "census" that the long test flights type: sound sources, particles, trail rows,
// overlays, GL textures, display lists and buffers, the first pending GL error, the cost of drawing one
// fixed view of the world and the allocator's heap, so that a flight's start and end can be
// compared.
#pragma once

#include <cstdint>
#include <string>

#include "framework/parser.h"

namespace zelmora {

class Zelmora;

struct Census {
    // What the counts below go with.
    size_t aircraft = 0;  // alive
    size_t rockets = 0;   // in flight
    size_t bullets = 0;   // in flight
    size_t soundSources = 0;
    size_t particles = 0;  // slots that may still be seen
    size_t trailRows = 0;  // rows of every trail, the detached ones included
    size_t overlays = 0;   // nodes of the view's overlay tree, the root included
    // Of those, the mission's result: shown once when the mission is won or lost, it fades out
    // and stays in the tree, invisible, until the flight ends.
    size_t resultOverlays = 0;
    size_t textures = 0;   // texture names the GL context holds
    // Of those, the cached fonts' sheets; and the fonts in the cache.
    size_t fontSheets = 0;
    size_t fonts = 0;
    size_t displayLists = 0;
    size_t buffers = 0;    // buffer names: the meshes' corners and triangles
    uint32_t glError = 0;  // the first one pending, 0 for none
    // Processor time, the median of several draws: of the world alone (islands, clouds, sky,
    // speckles), and of the whole scene with the aircraft and effects in view.
    float fixedViewMilliseconds = 0;
    float fixedViewWithTrafficMilliseconds = 0;
    // The world alone as the level's first census drew it, replayed from a display list, drawn
    // frame about frame with the two above; and the median over those frames of the world's
    // cost against the replay's, which the machine's load moves alike and so leaves as it is.
    float firstDrawingMilliseconds = 0;
    float fixedViewRatio = 0;
    // The allocator's: handed out, and taken from the system (the difference is free blocks
    // it keeps).
    size_t heapInUseKiB = 0;
    size_t heapHeldKiB = 0;
};

// Counts what the game holds now; draws the fixed view (into the back buffer, which the next
// frame paints over) when `drawFixedView`. The first such census of a level also records the
// world's fixed view as it is then, to be replayed by every later one (one display list more
// from then on, kept until the level is cleared). Needs the game's GL context.
Census takeCensus(Zelmora& game, bool drawFixedView);
// Draws the world's fixed view once into the back buffer: as it is now, or the level's first
// census's drawing of it replayed (false, drawing nothing, when the level has had none).
bool drawFixedWorld(Zelmora& game, bool firstDrawing);
// One log line: "Census: aircraft 16, rockets 0, sound sources 3, ..., overlays 12 (result 1),
// textures 30 (font sheets 7 of 8), ..." with every field.
std::string censusLine(const Census& census);

// The developers' commands, apart from the game's own table (they are not in its `h` listing).
const CommandTable& developerCommands();

}  // namespace zelmora
