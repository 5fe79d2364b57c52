// The two in-flight help pages that F1 cycles through: the mouse and camera, then the keys in two
// columns. Each is built once per flight; the flight screen places, shows and hides it.
#pragma once

#include <memory>

namespace zelmora {

class Overlay;

// Page 1: one box, 514 by 400 GUI units.
[[nodiscard]] std::shared_ptr<Overlay> createMouseHelp();
// Page 2: a 514 by 400 container carrying two 267-wide columns 60 units below its top, so that
// the page moves as one piece.
[[nodiscard]] std::shared_ptr<Overlay> createKeyHelp();

}  // namespace zelmora
