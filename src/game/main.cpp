#include "game/main.h"

#include "framework/console.h"
#include "framework/utils.h"

namespace zelmora {

int runMain() {
    openLog();
    seedRandomFromClock();
    printLine("Zelmora");
    closeLog();
    return 0;
}

}  // namespace zelmora
