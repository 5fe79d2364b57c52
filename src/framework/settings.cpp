#include "framework/settings.h"

#include "framework/log.h"
#include "framework/parser.h"
#include "framework/utils.h"

namespace zelmora {

namespace {

// A size that is not a positive number would later divide by zero in the aspect ratio and ask
// the window library for an empty window, so such a line keeps the size read before it.
void readResolution(Parser& parser) {
    int32_t width = parser.parseInt();
    int32_t height = parser.parseInt();
    fullscreenMode = parser.parseString() == "fullscreen";
    if (width > 0 && height > 0) {
        Settings::width = width;
        Settings::height = height;
    } else {
        printLine("Ignoring a resolution that is not two positive numbers; keeping " +
                  toString(Settings::width) + " by " + toString(Settings::height));
    }
}

void applyLine(const std::string& whole, Parser& parser) {
    std::string line = whole.substr(0, whole.find('#'));
    size_t space = line.find(' ');
    std::string keyword = line.substr(0, space);
    parser.setText(space == std::string::npos ? std::string() : line.substr(space + 1));
    if (keyword == "resolution") readResolution(parser);
    else if (keyword == "use_point_sprites") usePointSprites = true;
    else if (keyword == "nosounds") noSounds = true;
    else if (keyword == "nomusic") noMusic = true;
    else if (keyword == "nomenu") noMenu = true;
    else if (keyword == "nomouse") noMouse = true;
    // "auto" is accepted and changes nothing; every other word is ignored silently.
}

}  // namespace

void resetSettings() {
    Settings::width = 640;
    Settings::height = 400;
    fullscreenMode = true;
    usePointSprites = noSounds = noMusic = noMenu = noMouse = false;
}

void applySettings(const std::string& text) {
    Parser parser;
    for (const std::string& line : splitTextLines(text)) applyLine(line, parser);
}

void readSettings() {
    bool found = false;
    bool cut = false;
    std::string text = readFileStart("settings.txt", maxSettingsBytes, found, cut);
    if (cut) {
        // The last line read may be a piece of a longer one: it is left out with the rest.
        text.erase(text.find_last_of('\n') == std::string::npos ? 0 : text.find_last_of('\n') + 1);
        printLine("settings.txt is larger than a settings file can be; only its first " +
                  toString(static_cast<uint64_t>(maxSettingsBytes)) + " bytes are read");
    }
    if (found) applySettings(text);
}

}  // namespace zelmora
