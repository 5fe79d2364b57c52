/*
 * Hands the whole run to runMain, whose result becomes the process's exit status.
 */
#include "game/main.h"

int main() { return zelmora::runMain(); }
