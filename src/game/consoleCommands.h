// The game's console commands: one table serves lines typed into the console and every line
// of a command script, so every free flight, mission and the title fly-by builds its world
// with these.
#pragma once

#include <cstdint>

#include "framework/parser.h"

namespace zelmora {

class Aircraft;

// The 45 entries in their fixed order: entries with the same name are tried in this order, and
// `h` lists them in it.
const CommandTable& commandTable();

// The entity id of the aircraft the commands apply to; 0 before the first spawn or select.
// A level clear leaves it, so it then simply resolves to nothing.
inline int32_t currentAircraftId = 0;

void setCurrentAircraft(const Aircraft& aircraft);
// The current aircraft, or none after printing "No aircraft to apply the command to".
Aircraft* currentAircraft();

// True for a data name that stays inside its folder of the data tree: no path separator and no
// "..". Prints why otherwise.
bool isPlainDataName(const std::string& name);

}  // namespace zelmora
