// The program's single output channel: every message goes through print/printLine, which write
// at once to standard output, to "log.txt" and, once it exists, to the on-screen console; and
// the number formatting every message uses.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/utils.h"

namespace zelmora {

// Creates "log.txt" in the working directory (emptied) and keeps it open for the whole run.
void openLog();
void closeLog();
void print(const std::string& text);
void printLine(const std::string& text);

// Where printed text goes besides standard output and the log (the on-screen console grid);
// empty until the console exists.
void setConsoleSink(std::function<void(const std::string&)> sink);

std::string toString(int32_t n);
std::string toString(uint32_t n);
std::string toString(int64_t n);
std::string toString(uint64_t n);
// Fixed notation rounded to at most two decimals, trailing zeros and a bare point dropped.
std::string toString(float f);
std::string toString(double f);
std::string toString(vector v);

}  // namespace zelmora
