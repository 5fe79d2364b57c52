// The program-wide presentation values every 3-D pass reads, and the thin wrappers of the GL
// state through which a pass hands its fog distance, sun and sky colours to the shaders. Fixed-
// function fog and lighting are never enabled: the shaders read the fog density, the ambient
// colours of lights 0 to 2 and the position of light 1 from the GL state.
#pragma once

#include <array>
#include <cstdint>

#include "framework/utils.h"

namespace zelmora {

class Camera;

// Brightness of a lightning flash: raised by strikes and the key t, decayed by the environment.
inline float lightningFlash = 0;

using ColourBytes = std::array<uint8_t, 3>;

// GL_FOG_DENSITY = 1 / distance.
void setFogDistance(float distance);
void setLineWidth(float width);
void setPointSize(float size);
// Light 1 as a directional light from `direction` (normalised here): the sun for the shaders.
void setSunDirection(vector direction);
// The ambient colours of lights 0, 1 and 2: the sky from above, at the horizon, from below.
void setAmbient0(vector colour);
void setAmbient1(vector colour);
void setAmbient2(vector colour);
[[nodiscard]] vector colourFromBytes(const ColourBytes& bytes);

class Font;

// The fonts every screen writes with, fetched once by the view at the window's GUI scale, so
// that text keeps its size against the screen height. The font cache owns them.
inline Font* largeFont = nullptr;       // mission result titles
inline Font* mediumFont = nullptr;      // chalk board and briefing
inline Font* textFont = nullptr;        // general text, help pages, the cockpit's G meter
inline Font* smallFont = nullptr;
inline Font* chalkFont = nullptr;
inline Font* smallChalkFont = nullptr;
inline Font* titleFont = nullptr;       // title screen
inline Font* italicFont = nullptr;      // menus
inline Font* stencilFont = nullptr;     // mission map
// Fetches every font above; a missing font file ends the start-up with the font loader's error.
void loadViewFonts();

// Master volume of the title screen and menus; not a number until the view sets it.
inline float menuVolume = nan32;
// 1 - tunnelVision: the alpha of the cockpit instruments and the flight panels.
inline float visibility = 1;

// One nearly transparent point at the origin, and one line from the origin to (1, 1, 1) through
// the "effect" program. The scene draws them at fixed places of its order: the driver settles its
// point and line state on them before the passes that depend on it.
void drawPrimingPoint();
void drawPrimingLine();

// Whether a sphere may show in the camera's view cone (wide enough for any window up to twice
// as wide as high) and before the far plane: a cheap test that never drops what shows.
[[nodiscard]] bool mayBeSeen(const Camera& camera, vector centre, float radius, float far);
// Whether a model of that radius, that far from a camera of that `Camera.pixelsPerDegree` (the
// window's width over its height's field of view), spans fewer than `below` of those: it is
// drawn from its coarse copy then. Never for a distance or scale that is not a number.
[[nodiscard]] bool spansFewerThan(float radius, float distance, float pixelsPerDegree, float below);
// Whether a sphere may show inside the four side planes of the camera's view as the camera's
// `apply` sets it up for a window of that aspect (width over height): tighter than `mayBeSeen`,
// for passes that know their window.
[[nodiscard]] bool insideViewSides(const Camera& camera, vector centre, float radius, float aspect);

// The triangles handed to the software renderer since it last finished drawing. It keeps every
// triangle it is handed, some 300 bytes however small it shows, until the picture is done: a
// frame with a few airships close by held 12 MiB more at its peak than between frames, which
// set the game's peak. Once the backlog reaches its limit it is finished (glFinish) and that
// memory goes back; the picture is the same. Each finish costs the frame a wait for the
// renderer's threads. The islands and the aircraft hand over only their faces towards the
// camera (the renderer keeps nothing of a face it turns away), so that the count is of faces
// it keeps: sixteen fighters over the islands then seldom need one. (A flush instead, which does not wait, holds more: the
// renderer then starts another picture of its own for what follows and keeps the memory of
// both.) The opaque passes of a frame share one.
class DrawingBacklog {
public:
    explicit DrawingBacklog(int32_t limit) : limit(limit) {}
    // `triangles` more were handed over: finishes the backlog if it now holds its limit.
    void add(int32_t triangles);
    [[nodiscard]] int32_t finishes() const { return finished; }

private:
    int32_t limit;
    int32_t pending = 0;
    int32_t finished = 0;
};
inline constexpr int32_t drawingBacklogLimit = 12000;

}  // namespace zelmora
