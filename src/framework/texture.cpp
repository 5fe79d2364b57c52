#include "framework/texture.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <SDL/SDL.h>
#include <SDL/SDL_image.h>

#include <cstring>
#include <unordered_map>

#include "framework/log.h"
#include "framework/utils.h"

namespace zelmora {

namespace {

constexpr uint32_t redFirst[4] = {0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000};
constexpr uint32_t blueFirst[3] = {0x00ff0000, 0x0000ff00, 0x000000ff};

bool masksAre(const SDL_PixelFormat* f, const uint32_t* rgb) {
    return f->Rmask == rgb[0] && f->Gmask == rgb[1] && f->Bmask == rgb[2];
}

// The order the GL can take the surface's bytes in as they are, if any. 32-bit images without
// an alpha channel are not among them: their fourth byte is often 0 and would draw invisible.
std::optional<PixelOrder> directOrder(const SDL_Surface* image) {
    const SDL_PixelFormat* f = image->format;
    if (f->BytesPerPixel == 3 && f->Amask == 0) {
        if (masksAre(f, redFirst)) return PixelOrder::rgb;
        if (masksAre(f, blueFirst)) return PixelOrder::bgr;
    }
    if (f->BytesPerPixel == 4 && f->Amask == 0xff000000) {
        if (masksAre(f, redFirst)) return PixelOrder::rgba;
        if (masksAre(f, blueFirst)) return PixelOrder::bgra;
    }
    return std::nullopt;
}

SDL_Surface* makeRedFirstSurface(int width, int height, int bytesPerPixel) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 8 * bytesPerPixel, redFirst[0],
                                redFirst[1], redFirst[2], bytesPerPixel == 4 ? redFirst[3] : 0);
}

// Copies a whole surface onto the top-left corner of `target`, alpha channel included.
bool copyInto(SDL_Surface* source, SDL_Surface* target) {
    SDL_SetAlpha(source, 0, 255);
    return SDL_BlitSurface(source, nullptr, target, nullptr) == 0;
}

std::vector<uint8_t> tightRows(SDL_Surface* surface) {
    const int rowBytes = surface->w * surface->format->BytesPerPixel;
    std::vector<uint8_t> pixels(static_cast<size_t>(rowBytes) * surface->h);
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    for (int row = 0; row < surface->h; ++row) {
        std::memcpy(pixels.data() + static_cast<size_t>(row) * rowBytes,
                    static_cast<const uint8_t*>(surface->pixels) + row * surface->pitch, rowBytes);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return pixels;
}

GLenum glFormat(PixelOrder order) {
    switch (order) {
        case PixelOrder::rgb: return GL_RGB;
        case PixelOrder::rgba: return GL_RGBA;
        case PixelOrder::bgr: return GL_BGR;
        case PixelOrder::bgra: return GL_BGRA;
        case PixelOrder::alpha: return GL_ALPHA;
    }
    return GL_RGBA;
}

// A converted copy keeps the source's colour key as transparency: palette images mark their
// see-through parts that way.
void applyColourKey(const SDL_Surface* source, SDL_Surface* rgba) {
    if (!(source->flags & SDL_SRCCOLORKEY)) return;
    const uint32_t key = source->format->colorkey;
    for (int y = 0; y < source->h; ++y) {
        uint8_t* row = static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < source->w; ++x) {
            if (surfacePixel(source, x, y) == key) std::memset(row + 4 * x, 0, 4);
        }
    }
}

void drainGlErrors() {
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

std::unordered_map<std::string, std::unique_ptr<Texture>>& textureCache() {
    static std::unordered_map<std::string, std::unique_ptr<Texture>> cache;
    return cache;
}

}  // namespace

std::optional<TextureImage> prepareImage(SDL_Surface* image) {
    TextureImage result;
    result.imageWidth = image->w;
    result.imageHeight = image->h;
    result.width = nextPowerOfTwo(image->w);
    result.height = nextPowerOfTwo(image->h);

    SDL_Surface* source = image;
    SDL_Surface* converted = nullptr;
    std::optional<PixelOrder> order = directOrder(image);
    if (!order) {
        // Palettes, grey levels, 16-bit and odd masks become red-first RGBA (opaque where the
        // source has no alpha) instead of being uploaded as garbage.
        SDL_Surface* layout = makeRedFirstSurface(1, 1, 4);
        if (!layout) return std::nullopt;
        converted = SDL_ConvertSurface(image, layout->format, SDL_SWSURFACE);
        SDL_FreeSurface(layout);
        if (!converted) return std::nullopt;
        if (SDL_MUSTLOCK(image)) SDL_LockSurface(image);
        applyColourKey(image, converted);
        if (SDL_MUSTLOCK(image)) SDL_UnlockSurface(image);
        source = converted;
        order = PixelOrder::rgba;
        result.converted = true;
    }
    result.components = source->format->BytesPerPixel;
    result.order = *order;

    if (result.width != image->w || result.height != image->h) {
        SDL_Surface* padded = makeRedFirstSurface(result.width, result.height, result.components);
        if (!padded || !copyInto(source, padded)) {
            if (padded) SDL_FreeSurface(padded);
            if (converted) SDL_FreeSurface(converted);
            return std::nullopt;
        }
        // The padded copy is red-first whatever the source's order was.
        result.order = result.components == 4 ? PixelOrder::rgba : PixelOrder::rgb;
        result.padded = true;
        result.pixels = tightRows(padded);
        SDL_FreeSurface(padded);
    } else {
        result.pixels = tightRows(source);
    }
    if (converted) SDL_FreeSurface(converted);
    return result;
}

uint32_t surfacePixel(const SDL_Surface* surface, int x, int y) {
    const int bpp = surface->format->BytesPerPixel;
    const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * bpp;
    switch (bpp) {
        case 1: return p[0];
        case 2: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case 3:
            if (SDL_BYTEORDER == SDL_BIG_ENDIAN) return p[0] << 16 | p[1] << 8 | p[2];
            return p[0] | p[1] << 8 | p[2] << 16;
        default: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
}

TextureImage placeholderImage() {
    TextureImage image;
    image.width = image.height = image.imageWidth = image.imageHeight = 1;
    image.components = 4;
    image.order = PixelOrder::rgba;
    image.pixels = {255, 255, 255, 255};
    return image;
}

void Texture::setImage(TextureImage image, TextureSampling newSampling) {
    width = image.width;
    height = image.height;
    imageWidth = image.imageWidth;
    imageHeight = image.imageHeight;
    sampling = newSampling;
    quietErrors = newSampling.alphaSheet;
    pending = std::move(image);
    makePending = nullptr;
}

void Texture::setImageMaker(int32_t w, int32_t h, std::function<TextureImage()> make, TextureSampling newSampling) {
    width = imageWidth = w;
    height = imageHeight = h;
    sampling = newSampling;
    quietErrors = newSampling.alphaSheet;
    pending.reset();
    makePending = std::move(make);
}

uint32_t Texture::upload() {
    if (id == 0) glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    if (!hasPendingImage()) return GL_NO_ERROR;
    TextureImage image = pending ? std::move(*pending) : makePending();
    pending.reset();
    makePending = nullptr;

    // An error left by someone else must not be blamed on this upload.
    drainGlErrors();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLenum format = glFormat(image.order);
    if (sampling.alphaSheet) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (!GLEW_EXT_texture_edge_clamp && !GLEW_VERSION_1_2) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, image.width, image.height, 0, GL_ALPHA,
                     GL_UNSIGNED_BYTE, image.pixels.data());
    } else if (!sampling.mipmaps) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, image.components, image.width, image.height, 0, format,
                     GL_UNSIGNED_BYTE, image.pixels.data());
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        gluBuild2DMipmaps(GL_TEXTURE_2D, image.components, image.width, image.height, format,
                          GL_UNSIGNED_BYTE, image.pixels.data());
    }
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR && !quietErrors) {
        printLine(reinterpret_cast<const char*>(gluErrorString(error)));
    }
    return error;
}

void Texture::bind() {
    if (id == 0 || hasPendingImage()) {
        upload();
    } else {
        glBindTexture(GL_TEXTURE_2D, id);
    }
}

void Texture::bindRepeating() {
    bind();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

void Texture::release() {
    if (id != 0) glDeleteTextures(1, &id);
    id = 0;
}

std::unique_ptr<Texture> loadTexture(const std::string& file, bool mipmaps) {
    print("Loading image " + file + " ... ");
    auto texture = std::make_unique<Texture>();
    const std::string path = "graphics/" + file;
    SDL_Surface* image = IMG_Load(path.c_str());
    if (!image) {
        // The callers draw whatever they get, so a missing picture becomes a white square.
        printLine("there was a problem");
        printLine("Could not read " + path + ": " + IMG_GetError());
        texture->setImage(placeholderImage(), {});
        texture->standIn = true;
        return texture;
    }
    std::optional<TextureImage> prepared = prepareImage(image);
    SDL_FreeSurface(image);
    if (!prepared) {
        printLine("there was a problem");
        printLine("Surface creation failed.");
        texture->setImage(placeholderImage(), {});
        texture->standIn = true;
        return texture;
    }
    printLine("successful");
    TextureSampling sampling;
    if (mipmaps) {
        printLine("Creating mipmaps");
        sampling.mipmaps = true;
    }
    texture->setImage(std::move(*prepared), sampling);
    return texture;
}

Texture* getTexture(const std::string& file, bool mipmaps) {
    auto& cache = textureCache();
    auto found = cache.find(file);
    if (found != cache.end()) return found->second.get();
    auto& slot = cache[file];
    slot = loadTexture(file, mipmaps);
    return slot.get();
}

void shutdownTextures() {
    for (auto& [name, texture] : textureCache()) texture->release();
    textureCache().clear();
}

}  // namespace zelmora
