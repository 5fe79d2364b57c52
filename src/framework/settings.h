// The program-wide settings read once at start-up from the optional "settings.txt".
#pragma once

#include <cstddef>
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

// Far more than every setting with a long comment: a larger file is no settings file, and
// reading it whole could exhaust the memory.
inline constexpr size_t maxSettingsBytes = 64 * 1024;

// Reads "settings.txt" from the working directory; a missing file leaves every default. Of a
// file larger than maxSettingsBytes only the whole lines within them are read, and it says so.
void readSettings();
// The same for a text already in memory.
void applySettings(const std::string& text);
// Puts every setting back to its default (for a fresh read).
void resetSettings();

}  // namespace zelmora
