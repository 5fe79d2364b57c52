#include "flight/trapeze.h"

namespace zelmora {

Trapeze::Trapeze(vector hookPoint_, Aircraft&)
    : hookPoint(hookPoint_), approachPoint(hookPoint_ + vector(-10, -10, 0)) {}

}  // namespace zelmora
