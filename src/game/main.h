// The program: start-up, the frame loop and the shut-down.
#pragma once

namespace zelmora {

// Runs the whole program and returns its exit status.
int runMain();

}  // namespace zelmora
