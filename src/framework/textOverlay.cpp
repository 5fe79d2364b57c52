#include "framework/textOverlay.h"

#include "framework/gui.h"

namespace zelmora {

std::shared_ptr<TextOverlay> TextOverlay::create(std::string text, Font& font) {
    auto overlay = std::make_shared<TextOverlay>();
    overlay->text = std::move(text);
    overlay->font = &font;
    overlay->fitToText();
    overlay->colour = {0, 0, 0, 1};
    return overlay;
}

std::shared_ptr<TextOverlay> TextOverlay::createSized(float width, float height,
                                                      std::string text, Font& font,
                                                      std::string format) {
    auto overlay = std::make_shared<TextOverlay>();
    overlay->width = width;
    overlay->height = height;
    overlay->text = std::move(text);
    overlay->font = &font;
    overlay->format = std::move(format);
    overlay->colour = {0, 0, 0, 1};
    return overlay;
}

void TextOverlay::setText(std::string newText) { text = std::move(newText); }

void TextOverlay::fitToText() {
    if (!font) return;
    width = fromPixels(font->textWidth(text));
    height = fromPixels(font->lineHeight);
}

void TextOverlay::appendText(std::string_view more) { text += more; }

void TextOverlay::layout(std::vector<GlyphQuad>& quads) const {
    if (!font) return;
    const auto left = static_cast<float>(toPixels(x));
    const auto top = static_cast<float>(guiScreen.height - toPixels(y));
    // The first line's bottom edge lies one line below the box's top edge.
    const float line = top - font->lineHeight;
    if (format == "left") {
        font->layoutText(left, line, text, 1.0f, quads);
    } else if (format == "right") {
        font->layoutAligned(static_cast<float>(toPixels(x + width)), line, text,
                            Font::Alignment::right, quads);
    } else if (format == "centre") {
        font->layoutAligned(static_cast<float>(toPixels(x + width / 2)), line, text,
                            Font::Alignment::centre, quads);
    } else if (format == "wrap") {
        font->layoutWrapped(left, line, static_cast<float>(toPixels(width)), text, quads);
    } else if (format != "none") {
        font->layoutText(left, line, "Unknown format", 1.0f, quads);
    }
}

void TextOverlay::drawSelf() {
    Overlay::drawSelf();
    if (!font) return;
    std::vector<GlyphQuad> quads;
    layout(quads);
    if (quads.empty()) return;
    setColour(colour);
    font->drawQuads(quads);
}

}  // namespace zelmora
