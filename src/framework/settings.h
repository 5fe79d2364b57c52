// The program-wide settings read once at start-up from the optional "settings.txt".
#pragma once

#include <cstdint>
#include <string>

namespace zelmora {

// Holds only program-wide values; never instantiated.
struct Settings {
    Settings() = delete;
    static inline int32_t width = 640;
    static inline int32_t height = 400;
};

inline bool fullscreenMode = true;
inline bool usePointSprites = false;
inline bool noSounds = false;
inline bool noMusic = false;
inline bool noMenu = false;
inline bool noMouse = false;

// Reads "settings.txt" from the working directory; a missing file leaves every default.
void readSettings();
// The same for a text already in memory.
void applySettings(const std::string& text);
// Puts every setting back to its default (for a fresh read).
void resetSettings();

}  // namespace zelmora
