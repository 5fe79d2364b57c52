/*
 * Flies the patrol script headless with one pilot's orders overridden, and prints a periodic trace
 * of every live aircraft to stderr; it asserts nothing.
 */
#include <gtest/gtest.h>
#include <iostream>
#include "flight/aircraft.h"
#include "flight/rockets.h"
#include "flight/resources.h"
#include "framework/console.h"
#include "framework/utils.h"
#include "game/consoleCommands.h"
#include "game_scripts.h"
#include "pilots/ai.h"
#include "pilots/messenger.h"
namespace zelmora {
// The 5000 steps of 0.02 s make 100 s of game time, sampled every 100 steps: i = 300 gives "t 6",
// since 50 steps are one second. Seeding comes after the script has run, so only later random
// draws start from 1951.
TEST(Scratch, Trace) {
  auto game = testing::headlessGame();
  testing::CaptureStdout quiet;
  game->clearLevel();
  game->runScript("patrol");
  seedRandom(1951);
  Aircraft* p = nullptr; for (Aircraft* a : liveAircraft) if (a->pilotName == "Corvane") p = a;
  pilotOf(*p)->attack(); pilotOf(*p)->setTarget(0); pilotOf(*p)->order = "choose_enemy_plane";
  std::string out;
  for (int i = 0; i < 100*50; ++i) {
    game->simulate(0.02f);
    if (i % 100 == 0) {
      out += "t " + std::to_string(i/50) + ":";
      for (Aircraft* a : liveAircraft) { AI* ai = pilotOf(*a); out += " [" + a->name.substr(0,10) + " y" + toString(a->position().y) + " v" + toString(a->forwardSpeed()) + " " + (ai?ai->order:"") + " tgt" + std::to_string(ai?ai->targetId:0) + "]"; }
      out += "\n";
    }
  }
  quiet.take();
  std::cerr << out;
}
}
