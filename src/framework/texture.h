// Images from "graphics/" as OpenGL textures, through one cache keyed by file name.
//
// Decoding and padding to powers of two happen without a GL context; the pixels are kept until
// the texture is first bound, and only then handed to the GL. So sprites, overlays and fonts can
// be built (and measured) with no window at all.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Surface;

namespace zelmora {

// The byte order of one pixel as it goes to the GL.
enum class PixelOrder { rgb, rgba, bgr, bgra, alpha };

// Everything the GL needs to make a texture, decided without a context.
struct TextureImage {
    int32_t width = 0;        // padded: the next power of two of imageWidth
    int32_t height = 0;
    int32_t imageWidth = 0;   // the image's own size in pixels
    int32_t imageHeight = 0;
    int32_t components = 0;   // bytes per pixel: 1, 3 or 4
    PixelOrder order = PixelOrder::rgba;
    bool padded = false;      // a padded copy was made (the size was not a power of two)
    bool converted = false;   // the source had a layout the GL cannot take and was converted
    // width × height × components bytes, row 0 (the image's top row) first, no row padding.
    std::vector<uint8_t> pixels;
};

// How a texture is filtered and wrapped once it reaches the GL.
struct TextureSampling {
    bool mipmaps = false;        // mipmapped images magnify with GL_NEAREST
    bool alphaSheet = false;     // a font sheet: internal format GL_ALPHA8
};

class Texture {
public:
    Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture() = default;  // the GL name is released by shutdownTextures, never here

    // Hands pixels over; they go to the GL at the next bind.
    void setImage(TextureImage image, TextureSampling sampling);
    // The same for an image of that size made only when it goes to the GL, so that nothing of
    // it is held before then (a font's sheet, for a font that may never be drawn).
    void setImageMaker(int32_t width, int32_t height, std::function<TextureImage()> make,
                       TextureSampling sampling);
    // Uploads pending pixels now (needs the context). Returns the GL error the upload left, 0
    // when none; for ordinary images it is also printed.
    uint32_t upload();
    [[nodiscard]] bool uploaded() const { return id != 0; }
    [[nodiscard]] bool hasPendingImage() const { return pending.has_value() || makePending != nullptr; }

    void bind();
    void bindRepeating();
    // Deletes the GL name (shut-down only, with the context still current).
    void release();

    uint32_t id = 0;           // the GL texture name, made at the first bind
    int32_t width = 0;         // the stored (padded) size
    int32_t height = 0;
    int32_t imageWidth = 0;    // the image's own size
    int32_t imageHeight = 0;
    // The image could not be read: this is the white stand-in pixel.
    bool standIn = false;

private:
    std::optional<TextureImage> pending;
    std::function<TextureImage()> makePending;
    TextureSampling sampling;
    bool quietErrors = false;
};

// Decides the upload of one decoded image: converts layouts the GL cannot take (palettes, grey,
// 16-bit, unusual masks, 32 bits without alpha) to red-first RGBA, with a colour key becoming
// transparent black, and pads sizes that are not powers of two with transparent black to the
// right and below. The source stays the caller's.
// Returns nothing only when the padded surface cannot be made.
std::optional<TextureImage> prepareImage(SDL_Surface* image);

// The raw value of one pixel of a surface of 1 to 4 bytes per pixel (lock it first if it must).
uint32_t surfacePixel(const SDL_Surface* surface, int x, int y);

// A 1×1 opaque white image: what a missing or unreadable file is drawn with.
TextureImage placeholderImage();

// The cached texture of "graphics/" + file; the first request decides about mipmaps. Never null:
// a file that cannot be read gives a placeholder (cached like any other result).
Texture* getTexture(const std::string& file, bool mipmaps);
// Loads a new, uncached texture (the cache's worker).
std::unique_ptr<Texture> loadTexture(const std::string& file, bool mipmaps);

// Empties the cache and deletes the GL names; call before the context goes.
void shutdownTextures();

}  // namespace zelmora
