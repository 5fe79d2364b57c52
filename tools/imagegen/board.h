// The briefing's blackboard, "board.png": green-black slate clouded by old erasures in a thin
// wooden frame, above a light wooden chalk tray that carries the black "Back" button.
#pragma once

#include "image.h"

namespace zelmora::imagegen {

Image chalkBoard();  // 1024 x 512, stretched over the whole window by the game

}  // namespace zelmora::imagegen
