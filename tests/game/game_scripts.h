// The scripts the game runs by name, and a game object to run them in without a window.
#pragma once

#include <memory>

#include "framework/screen.h"
#include "game/zelmora.h"
#include "support/testing.h"

namespace zelmora::testing {

inline constexpr const char* gameScripts[] = {
    "intro",         "Meteorflight", "Vampireflight", "Yorkflight", "Sukhoiflight",  "Yakflight",
    "Tupolevflight", "targetpractise", "patrol",      "escort",     "convoy_defense"};

inline std::unique_ptr<Zelmora> headlessGame() {
    auto game = std::make_unique<Zelmora>();
    CaptureStdout quiet;
    game->init(Screen());
    return game;
}

}  // namespace zelmora::testing
