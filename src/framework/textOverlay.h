// Text in the overlay tree: titles, labels, briefing lines and status messages, written with a
// font in one of five formats inside the overlay's box.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/font.h"
#include "framework/overlay.h"

namespace zelmora {

class TextOverlay : public Overlay {
public:
    // Sized to the text on one line, format "left", black.
    static std::shared_ptr<TextOverlay> create(std::string text, Font& font);
    // A box of the given size in GUI units, black.
    static std::shared_ptr<TextOverlay> createSized(float width, float height, std::string text,
                                                    Font& font, std::string format);

    // The background, then the text in the overlay's colour.
    void drawSelf() override;
    // Replaces the text; the box keeps its size.
    virtual void setText(std::string newText);
    // The box as create makes it: the whole text measured as one line.
    void fitToText();
    // Appends; the box keeps its size.
    void appendText(std::string_view more);

    // The quads drawSelf sends, in guiScreen pixels (y up), by the format:
    //   "left"   one line from the left edge (line breaks are skipped)
    //   "right"  every line ending at the right edge
    //   "centre" every line centred on the box
    //   "wrap"   words wrapped within the box's width
    //   "none"   no text
    // Any other format writes "Unknown format" as "left" would.
    void layout(std::vector<GlyphQuad>& quads) const;

    std::string text;
    // The font cache owns it.
    Font* font = nullptr;
    std::string format = "left";
};

}  // namespace zelmora
