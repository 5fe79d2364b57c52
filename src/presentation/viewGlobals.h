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

// Whether a sphere may show in the camera's view cone (wide enough for any window up to twice
// as wide as high) and before the far plane: a cheap test that never drops what shows.
[[nodiscard]] bool mayBeSeen(const Camera& camera, vector centre, float radius, float far);

}  // namespace zelmora
