// The cockpit instrument panel, "instruments.png": the panel picture fills the top-left 445 by
// 154 pixels of a 512 by 256 sheet; the game draws its needles, bars and markers over it.
#pragma once

#include "image.h"

namespace zelmora::imagegen {

Image instrumentPanel();

}  // namespace zelmora::imagegen
