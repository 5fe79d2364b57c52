// The mission map, "map.png": an old paper chart of the island chain floating in the sea of
// clouds, and "blob_cross.png", the inked cross the game sets on it for each mission.
#pragma once

#include "draw.h"
#include "image.h"

namespace zelmora::imagegen {

Image missionChart();  // 730 x 410, RGBA with a worn, ragged edge
Image blobCross();     // 24 x 24

// Where the game centres a mission's cross on the chart, in chart pixels, from the mission's
// map point in GUI units: the chart's top-left corner is at (centre − 360, −5), the cross's
// 24-unit picture stands on the point guiLeft − 50 + x, y, and guiLeft is centre − 267.
Vec2 missionMark(int mapX, int mapY);

}  // namespace zelmora::imagegen
